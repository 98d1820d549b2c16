#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// The kinds of input an ISF shader header declares.
enum class ISFInputType
{
    event,
    boolean,
    longInteger,
    floatNumber,
    point2D,
    color,
    image,
    audio,
    audioFFT
};

// One row of the input type table: the type, its TYPE text in a shader header and the attribute
// code the effect-parameter factory branches on (1 Boolean, 2 long, 3 float, 5 colour, 6 image;
// the factory makes nothing of any other code). A compile-time constant; read from any thread.
struct ISFInputTypeInfo
{
    ISFInputType type;
    std::string_view name;
    int attributeCode;
};

inline constexpr std::array<ISFInputTypeInfo, 9> isfInputTypes { {
    { ISFInputType::event, "event", 0 },
    { ISFInputType::boolean, "bool", 1 },
    { ISFInputType::longInteger, "long", 2 },
    { ISFInputType::floatNumber, "float", 3 },
    { ISFInputType::point2D, "point2D", 4 },
    { ISFInputType::color, "color", 5 },
    { ISFInputType::image, "image", 6 },
    { ISFInputType::audio, "audio", 7 },
    { ISFInputType::audioFFT, "audioFFT", 8 },
} };

// The type whose TYPE text this is (case-sensitive), or none.
constexpr std::optional<ISFInputType> isfInputType (std::string_view name) noexcept
{
    for (const auto& each : isfInputTypes)
        if (each.name == name)
            return each.type;
    return std::nullopt;
}

constexpr int attributeCode (ISFInputType type) noexcept
{
    for (const auto& each : isfInputTypes)
        if (each.type == type)
            return each.attributeCode;
    return -1;
}

// Four colour components, 0..1 nominally. A plain value; any thread.
struct ISFColor
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    bool operator== (const ISFColor&) const = default;
};

// A two-dimensional point, in whatever units the shader expects. A plain value; any thread.
struct ISFPoint
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator== (const ISFPoint&) const = default;
};

// A DEFAULT or IDENTITY value as the header gives it: none, a Boolean, a long, a float, a colour
// or a point.
using ISFValue = std::variant<std::monostate, bool, std::int64_t, float, ISFColor, ISFPoint>;

// Reads a value as the given kind: numbers convert to each other and to Booleans (non-zero is
// true); none, or a value of an unrelated kind, reads as false, 0 or opaque black.
constexpr float isfValueAsFloat (const ISFValue& value) noexcept
{
    if (const auto* flag = std::get_if<bool> (&value))
        return *flag ? 1.0f : 0.0f;
    if (const auto* whole = std::get_if<std::int64_t> (&value))
        return static_cast<float> (*whole);
    if (const auto* number = std::get_if<float> (&value))
        return *number;
    return 0.0f;
}

constexpr bool isfValueAsBool (const ISFValue& value) noexcept
{
    if (const auto* flag = std::get_if<bool> (&value))
        return *flag;
    if (const auto* whole = std::get_if<std::int64_t> (&value))
        return *whole != 0;
    return isfValueAsFloat (value) != 0.0f;
}

constexpr std::int64_t isfValueAsLong (const ISFValue& value) noexcept
{
    if (const auto* whole = std::get_if<std::int64_t> (&value))
        return *whole;
    const float number = isfValueAsFloat (value);
    // Truncated, and held inside the range a long can take.
    if (number != number)
        return 0;
    if (number <= -9.2e18f)
        return std::numeric_limits<std::int64_t>::min();
    if (number >= 9.2e18f)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t> (number);
}

constexpr ISFColor isfValueAsColor (const ISFValue& value) noexcept
{
    if (const auto* colour = std::get_if<ISFColor> (&value))
        return *colour;
    return {};
}

constexpr ISFPoint isfValueAsPoint (const ISFValue& value) noexcept
{
    if (const auto* point = std::get_if<ISFPoint> (&value))
        return *point;
    return {};
}

// One input of an ISF shader header, as the ISF runtime parses it and the effect-parameter
// factory reads it. Plain data; any thread.
struct ISFInputDescription
{
    // NAME: the uniform's identifier and the key values are pushed under; absent when the header lacks it.
    std::optional<std::string> name;
    ISFInputType type = ISFInputType::floatNumber;
    // LABEL: a display name.
    std::optional<std::string> label;
    // DEFAULT, read according to the type.
    ISFValue defaultValue;
    // IDENTITY: the neutral value, a hint for hosts.
    ISFValue identity;
    // MIN and MAX of a float or long input; MAX of an audio input is the number of samples (or
    // bins) the shader wants.
    std::optional<float> min;
    std::optional<float> max;
    // MIN and MAX of a point or colour input, with all their components.
    ISFValue vectorMin;
    ISFValue vectorMax;
    // LABELS of a long input, paired by index with its values.
    std::optional<std::vector<std::string>> labels;
    // VALUES of a long input: what the shader receives for each label, rather than its index.
    std::optional<std::vector<std::int64_t>> values;

    bool operator== (const ISFInputDescription&) const = default;
};

} // namespace qv
