#pragma once

#include "platform/coding/CodingPath.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/Json.h"
#include "platform/coding/NonFiniteReport.h"
#include "platform/coding/Uuid.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv {

// How values of T are written to and read from JSON. Stateless; usable from any thread.
// Records specialise JsonSchema (JsonSchema.h), enums JsonEnumCases or JsonTaggedCases
// (EnumCoding.h); anything else specialises this directly with
//     static Json encode (const T& value);                        // throws EncodingError
//     static T decode (const Json& json, const CodingPath& path); // throws DecodingError
// A decoder given null for a value it requires throws valueNotFound; a value of another JSON
// type, typeMismatch.
template <class T, class Enable = void>
struct JsonCoder;

namespace detail {

// "a string", "an array", "null", ... as error messages name the JSON type found.
std::string_view jsonTypeDescription (const Json& json) noexcept;

// valueNotFound for null, otherwise typeMismatch "Expected to decode <type> but found ...".
[[noreturn]] void throwUnexpectedValue (std::string_view expectedType, const Json& found, const CodingPath& path);

std::int64_t decodeSignedInteger (const Json& json, std::int64_t min, std::int64_t max,
                                  std::string_view typeName, const CodingPath& path);
std::uint64_t decodeUnsignedInteger (const Json& json, std::uint64_t max, std::string_view typeName,
                                     const CodingPath& path);

template <class T>
constexpr std::string_view integerTypeName() noexcept
{
    constexpr bool isSigned = std::is_signed_v<T>;
    switch (sizeof (T))
    {
        case 1:  return isSigned ? "Int8" : "UInt8";
        case 2:  return isSigned ? "Int16" : "UInt16";
        case 4:  return isSigned ? "Int32" : "UInt32";
        default: return isSigned ? "Int64" : "UInt64";
    }
}

// The member named key, or null. ordered_json has no const lookup by string_view.
const Json* findMember (const Json::object_t& members, std::string_view key) noexcept;

} // namespace detail

// The object itself, or a valueNotFound / typeMismatch error when json is not an object.
const Json::object_t& requireObject (const Json& json, const CodingPath& path);

// Decodes member `key` of an object; an absent key throws keyNotFound at the object's path.
template <class V>
V decodeMember (const Json& object, std::string_view key, const CodingPath& objectPath)
{
    const auto* found = detail::findMember (requireObject (object, objectPath), key);
    if (found == nullptr)
        throw DecodingError::keyNotFound (objectPath, key);
    return JsonCoder<V>::decode (*found, objectPath.child (key));
}

// Decodes member `key` of an object, or gives nullopt when it is absent or null. A member of the
// wrong type still throws.
template <class V>
std::optional<V> decodeMemberIfPresent (const Json& object, std::string_view key, const CodingPath& objectPath)
{
    const auto* found = detail::findMember (requireObject (object, objectPath), key);
    if (found == nullptr || found->is_null())
        return std::nullopt;
    return JsonCoder<V>::decode (*found, objectPath.child (key));
}

//==============================================================================
// Built-in coders; stateless like every JsonCoder.

template <>
struct JsonCoder<bool>
{
    static constexpr std::string_view typeName = "Bool";
    static Json encode (bool value) { return value; }
    static bool decode (const Json& json, const CodingPath& path);
};

// Every integer type: a JSON integer, or a float with an exact integral value, within range.
template <class T>
    requires (std::integral<T> && ! std::same_as<T, bool>)
struct JsonCoder<T>
{
    static constexpr std::string_view typeName = detail::integerTypeName<T>();

    static Json encode (T value)
    {
        if constexpr (std::is_signed_v<T>)
            return static_cast<std::int64_t> (value);
        else
            return static_cast<std::uint64_t> (value);
    }

    static T decode (const Json& json, const CodingPath& path)
    {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T> (detail::decodeSignedInteger (json, std::numeric_limits<T>::min(),
                                                                std::numeric_limits<T>::max(), typeName, path));
        else
            return static_cast<T> (detail::decodeUnsignedInteger (json, std::numeric_limits<T>::max(), typeName, path));
    }
};

// Written in the shortest decimal form that reads back as the same float, so 0.1f is written as
// 0.1. JSON has no form for a value that is not finite, and one stray value must not fail a
// whole save: 0, the default of a value-initialised field, is written in its place and the
// replacement reported (NonFiniteReport). Fields with another default write through
// encodeFinite. Reading takes finite numbers only.
template <>
struct JsonCoder<float>
{
    static constexpr std::string_view typeName = "Float";
    static Json encode (float value);
    static float decode (const Json& json, const CodingPath& path);
};

// As float.
template <>
struct JsonCoder<double>
{
    static constexpr std::string_view typeName = "Double";
    static Json encode (double value);
    static double decode (const Json& json, const CodingPath& path);
};

// A number field: the value, or the field's default when the value is not finite, reported
// under the field's name.
Json encodeFinite (float value, float fieldDefault, std::string_view field);
Json encodeFinite (double value, double fieldDefault, std::string_view field);

template <>
struct JsonCoder<std::string>
{
    static constexpr std::string_view typeName = "String";
    static Json encode (const std::string& value) { return value; }
    static std::string decode (const Json& json, const CodingPath& path);
};

// The upper-case string form; a string that is no UUID is dataCorrupted.
template <>
struct JsonCoder<Uuid>
{
    static constexpr std::string_view typeName = "UUID";
    static Json encode (const Uuid& value) { return value.toString(); }
    static Uuid decode (const Json& json, const CodingPath& path);
};

// Passes a value through unchanged, for members kept without being modelled.
template <>
struct JsonCoder<Json>
{
    static Json encode (const Json& value) { return value; }
    static Json decode (const Json& json, const CodingPath&) { return json; }
};

// An array; a failing element is reported at its index.
template <class T, class Allocator>
struct JsonCoder<std::vector<T, Allocator>>
{
    static constexpr std::string_view typeName = "Array<Any>";

    static Json encode (const std::vector<T, Allocator>& values)
    {
        Json array = Json::array();
        std::size_t index = 0;
        try
        {
            for (; index < values.size(); ++index)
                array.push_back (JsonCoder<T>::encode (values[index]));
        }
        catch (const EncodingError& error)
        {
            throw error.within (index);
        }
        return array;
    }

    static std::vector<T, Allocator> decode (const Json& json, const CodingPath& path)
    {
        if (! json.is_array())
            detail::throwUnexpectedValue (typeName, json, path);

        std::vector<T, Allocator> values;
        values.reserve (json.size());
        for (std::size_t index = 0; index < json.size(); ++index)
            values.push_back (JsonCoder<T>::decode (json[index], path.child (index)));
        return values;
    }
};

// Empty is null, wherever the optional is not a member that can simply be left out.
template <class T>
struct JsonCoder<std::optional<T>>
{
    static Json encode (const std::optional<T>& value)
    {
        return value.has_value() ? JsonCoder<T>::encode (*value) : Json (nullptr);
    }

    static std::optional<T> decode (const Json& json, const CodingPath& path)
    {
        if (json.is_null())
            return std::nullopt;
        return JsonCoder<T>::decode (json, path);
    }
};

// An object; members are written in key order.
template <class T, class Compare, class Allocator>
struct JsonCoder<std::map<std::string, T, Compare, Allocator>>
{
    using Map = std::map<std::string, T, Compare, Allocator>;
    static constexpr std::string_view typeName = "Dictionary<String, Any>";

    static Json encode (const Map& values)
    {
        Json object = Json::object();
        for (const auto& [key, value] : values)
        {
            try
            {
                object[key] = JsonCoder<T>::encode (value);
            }
            catch (const EncodingError& error)
            {
                throw error.within (key);
            }
        }
        return object;
    }

    static Map decode (const Json& json, const CodingPath& path)
    {
        Map values;
        for (const auto& [key, value] : requireObject (json, path))
            values.emplace (key, JsonCoder<T>::decode (value, path.child (std::string_view (key))));
        return values;
    }
};

// A reference is written as the object it points to; decoding makes a new object.
template <class T>
struct JsonCoder<std::shared_ptr<T>>
{
    using Value = std::remove_const_t<T>;

    static Json encode (const std::shared_ptr<T>& value)
    {
        if (value == nullptr)
            throw EncodingError ("Unable to encode a null reference.");
        return JsonCoder<Value>::encode (*value);
    }

    static std::shared_ptr<T> decode (const Json& json, const CodingPath& path)
    {
        // Objects that cannot be moved are made first and decoded in place, by their coder's
        // makeForDecoding where the type has its own way of being made.
        if constexpr (requires (Value& object) { JsonCoder<Value>::decodeInto (object, json, path); })
        {
            std::shared_ptr<Value> object;
            if constexpr (requires { { JsonCoder<Value>::makeForDecoding() } -> std::same_as<std::shared_ptr<Value>>; })
                object = JsonCoder<Value>::makeForDecoding();
            else
                object = std::make_shared<Value>();
            JsonCoder<Value>::decodeInto (*object, json, path);
            return object;
        }
        else
        {
            return std::make_shared<Value> (JsonCoder<Value>::decode (json, path));
        }
    }
};

//==============================================================================
// Entry points for whole documents and values.

// Numbers that are not finite are written as their fields' defaults and reported in one line
// when the outermost toJson on the thread returns.
template <class T>
Json toJson (const T& value)
{
    const NonFiniteReport::Scope report;
    return JsonCoder<T>::encode (value);
}

template <class T>
T fromJson (const Json& json)
{
    return JsonCoder<T>::decode (json, CodingPath());
}

// Parses and decodes text from outside; every failure is a DecodingError.
template <class T>
T decodeJsonText (std::string_view text, const JsonLimits& limits = {})
{
    return fromJson<T> (parseJson (text, limits));
}

// Pretty-printed text, members in declared order.
template <class T>
std::string encodeJsonText (const T& value)
{
    return prettyJson (toJson (value));
}

} // namespace qv
