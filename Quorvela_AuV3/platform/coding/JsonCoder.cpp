/*
 * Converts single values between Json and C++ types. Decoders test the JSON type first and the
 * value second, and throw a DecodingError carrying the caller's path when either is wrong. Integer
 * coders of every width end up in two 64-bit functions that take the range as arguments. Float and
 * double encoders go through encodeFinite, which swaps a non-finite value for a default and notes
 * the field in NonFiniteReport, so encoding them does not fail on such values.
 */
#include "platform/coding/JsonCoder.h"

#include <charconv>
#include <cmath>

namespace qv {

namespace {

// The number as an error message quotes it.
std::string describeNumber (const Json& json)
{
    // dump would write these as null, and the message would then quote a null where a number was
    // found.
    if (json.is_number_float() && ! std::isfinite (json.get<double>()))
    {
        const double value = json.get<double>();
        // NaN is tested first because every ordered comparison with it is false, which would label
        // it "-inf".
        return std::isnan (value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    return json.dump();
}

[[noreturn]] void throwNumberDoesNotFit (const Json& json, std::string_view typeName, const CodingPath& path)
{
    throw DecodingError::dataCorrupted (path, "Parsed JSON number <" + describeNumber (json) + "> does not fit in "
                                                  + std::string (typeName) + ".");
}

// A float holding an integral value in [min, max]. max + 1 is a power of two, which double holds
// exactly even where max itself rounds up to it.
bool isIntegralWithin (double value, double min, double maxPlusOne) noexcept
{
    // NaN fails the first test since it equals nothing, and infinities pass it but fail a bound.
    // So 3.0 is accepted, 3.5 is not.
    return std::trunc (value) == value && value >= min && value < maxPlusOne;
}

double decodeFiniteNumber (const Json& json, std::string_view typeName, const CodingPath& path)
{
    if (! json.is_number())
        detail::throwUnexpectedValue (typeName, json, path);

    // Integers are accepted as well; those beyond 53 bits may round to the nearest double.
    const double value = json.get<double>();
    if (! std::isfinite (value))
        throwNumberDoesNotFit (json, typeName, path);
    return value;
}

// The shortest text of the float that reads back as the same float, as the double Json stores.
Json shortestFloat (float value)
{
    // Json stores doubles, so the float's shortest text is read back as the double nearest to it.
    // For the rare float where that double rounds to a neighbour, the exact value is kept instead.
    char text[32];
    const auto written = std::to_chars (std::begin (text), std::end (text), value);
    double shortest = 0.0;
    // For 0.1f the text is "0.1", which gives the double 0.1; a plain cast would be stored as
    // 0.10000000149011612.
    std::from_chars (std::begin (text), written.ptr, shortest);
    if (static_cast<float> (shortest) != value)
        return static_cast<double> (value);
    return shortest;
}

// The field name reported when a value is encoded without one.
constexpr std::string_view unnamedField = "a number";

// Halfway between the largest float and the next power of two: larger magnitudes round to infinity.
constexpr double floatOverflowThreshold = 0x1.ffffffp127;

} // namespace

namespace detail {

std::string_view jsonTypeDescription (const Json& json) noexcept
{
    switch (json.type())
    {
        case Json::value_t::null:            return "null";
        case Json::value_t::boolean:         return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:    return "a number";
        case Json::value_t::string:          return "a string";
        case Json::value_t::array:           return "an array";
        case Json::value_t::object:          return "a dictionary";
        case Json::value_t::binary:          return "binary data";
        case Json::value_t::discarded:       return "a discarded value";
    }
    return "an unknown value";
}

void throwUnexpectedValue (std::string_view expectedType, const Json& found, const CodingPath& path)
{
    const std::string expected (expectedType);
    // Null counts as a missing value rather than a wrong type, so callers can tell the two apart
    // by the error.
    if (found.is_null())
        throw DecodingError::valueNotFound (path, "Expected " + expected + " value but found null instead.");

    throw DecodingError::typeMismatch (path, "Expected to decode " + expected + " but found "
                                                 + std::string (jsonTypeDescription (found)) + " instead.");
}

std::int64_t decodeSignedInteger (const Json& json, std::int64_t min, std::int64_t max, std::string_view typeName,
                                  const CodingPath& path)
{
    // The parser stores non-negative integers as unsigned and negative ones as signed, while a
    // Json built in code from an int64 is signed whatever its value. All three number forms are
    // therefore handled.
    switch (json.type())
    {
        case Json::value_t::number_integer:
        {
            const auto value = json.get<std::int64_t>();
            if (value < min || value > max)
                throwNumberDoesNotFit (json, typeName, path);
            return value;
        }
        case Json::value_t::number_unsigned:
        {
            const auto value = json.get<std::uint64_t>();
            // Compared as unsigned, because a value above the int64 range would turn negative if
            // cast first. No lower check is needed, as min is zero or less for the integer coders.
            if (value > static_cast<std::uint64_t> (max))
                throwNumberDoesNotFit (json, typeName, path);
            return static_cast<std::int64_t> (value);
        }
        case Json::value_t::number_float:
        {
            const auto value = json.get<double>();
            // For Int8 the upper bound is 128, so 127.0 passes and 128.0 throws. For Int64, max
            // already rounds to 2^63 and adding 1.0 leaves it there, so 2^63 itself is refused.
            // The cast below relies on this, since converting an out-of-range double is undefined.
            if (! isIntegralWithin (value, static_cast<double> (min), static_cast<double> (max) + 1.0))
                throwNumberDoesNotFit (json, typeName, path);
            return static_cast<std::int64_t> (value);
        }
        default:
            throwUnexpectedValue (typeName, json, path);
    }
}

std::uint64_t decodeUnsignedInteger (const Json& json, std::uint64_t max, std::string_view typeName,
                                     const CodingPath& path)
{
    switch (json.type())
    {
        case Json::value_t::number_integer:
        {
            const auto value = json.get<std::int64_t>();
            // The sign is tested before the cast: -1 would wrap to 2^64 - 1 and pass as a UInt64.
            if (value < 0 || static_cast<std::uint64_t> (value) > max)
                throwNumberDoesNotFit (json, typeName, path);
            return static_cast<std::uint64_t> (value);
        }
        case Json::value_t::number_unsigned:
        {
            const auto value = json.get<std::uint64_t>();
            if (value > max)
                throwNumberDoesNotFit (json, typeName, path);
            return value;
        }
        case Json::value_t::number_float:
        {
            const auto value = json.get<double>();
            // For UInt64 the bound is 2^64, by the same rounding as in the signed case. -0.0
            // compares equal to 0.0 and decodes as 0.
            if (! isIntegralWithin (value, 0.0, static_cast<double> (max) + 1.0))
                throwNumberDoesNotFit (json, typeName, path);
            return static_cast<std::uint64_t> (value);
        }
        default:
            throwUnexpectedValue (typeName, json, path);
    }
}

// Scans in stored order, so the cost grows with the member count. The pointer refers into the
// object and is valid only while its members stay unchanged.
const Json* findMember (const Json::object_t& members, std::string_view key) noexcept
{
    for (const auto& [name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

} // namespace detail

const Json::object_t& requireObject (const Json& json, const CodingPath& path)
{
    if (! json.is_object())
        detail::throwUnexpectedValue ("Dictionary<String, Any>", json, path);
    // A reference into json, not a copy, so json must outlive its use.
    return json.get_ref<const Json::object_t&>();
}

bool JsonCoder<bool>::decode (const Json& json, const CodingPath& path)
{
    // No conversion is made: the numbers 0 and 1 are type mismatches here.
    if (! json.is_boolean())
        detail::throwUnexpectedValue (typeName, json, path);
    return json.get<bool>();
}

Json JsonCoder<float>::encode (float value)
{
    return encodeFinite (value, 0.0f, unnamedField);
}

float JsonCoder<float>::decode (const Json& json, const CodingPath& path)
{
    const double value = decodeFiniteNumber (json, typeName, path);
    // The limit is the rounding threshold, not the largest float, so 3.4028235e38, the shortest
    // text of that float and slightly above it, still reads back. 1e39 throws instead of becoming
    // infinity.
    if (std::fabs (value) >= floatOverflowThreshold)
        throwNumberDoesNotFit (json, typeName, path);
    return static_cast<float> (value);
}

Json JsonCoder<double>::encode (double value)
{
    return encodeFinite (value, 0.0, unnamedField);
}

Json encodeFinite (float value, float fieldDefault, std::string_view field)
{
    if (std::isfinite (value))
        return shortestFloat (value);
    NonFiniteReport::note (field);
    // The default is checked too, so a field whose default is infinite or NaN is written as 0.
    return shortestFloat (std::isfinite (fieldDefault) ? fieldDefault : 0.0f);
}

Json encodeFinite (double value, double fieldDefault, std::string_view field)
{
    // No shortening step is needed, as Json stores the double itself.
    if (std::isfinite (value))
        return value;
    NonFiniteReport::note (field);
    return std::isfinite (fieldDefault) ? fieldDefault : 0.0;
}

double JsonCoder<double>::decode (const Json& json, const CodingPath& path)
{
    return decodeFiniteNumber (json, typeName, path);
}

std::string JsonCoder<std::string>::decode (const Json& json, const CodingPath& path)
{
    if (! json.is_string())
        detail::throwUnexpectedValue (typeName, json, path);
    return json.get_ref<const std::string&>();
}

Uuid JsonCoder<Uuid>::decode (const Json& json, const CodingPath& path)
{
    // Read as a string first, so a number where a UUID belongs reports the expected String.
    const auto parsed = Uuid::parse (JsonCoder<std::string>::decode (json, path));
    // Reached only for strings, so the error is about the content and not the type.
    if (! parsed.has_value())
        throw DecodingError::dataCorrupted (path, "Attempted to decode UUID from invalid UUID string.");
    return *parsed;
}

} // namespace qv
