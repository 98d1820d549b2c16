/*
 * Checks how shader input type names map to an enum and its numeric codes, and how a stored value
 * reads as a bool, a whole number, a float or a colour. The readers accept a value of another kind
 * and answer with a fallback instead of failing.
 */
#include "values/ISFInputDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {
namespace {

TEST (ISFInputDescription, HeaderTypeNamesMapToTypesAndFactoryCodes)
{
    struct Row
    {
        const char* name;
        ISFInputType type;
        int code;
    };
    const Row rows[] = {
        { "event", ISFInputType::event, 0 },      { "bool", ISFInputType::boolean, 1 },
        { "long", ISFInputType::longInteger, 2 }, { "float", ISFInputType::floatNumber, 3 },
        { "point2D", ISFInputType::point2D, 4 },  { "color", ISFInputType::color, 5 },
        { "image", ISFInputType::image, 6 },      { "audio", ISFInputType::audio, 7 },
        { "audioFFT", ISFInputType::audioFFT, 8 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isfInputType (row.name), row.type);
        EXPECT_EQ (attributeCode (row.type), row.code);
    }
    // Names match by exact case, and an unknown one gives no value.
    EXPECT_EQ (isfInputType ("Bool"), std::nullopt);
    EXPECT_EQ (isfInputType ("cube"), std::nullopt);
}

TEST (ISFInputDescription, ValuesReadAsTheKindTheInputWants)
{
    struct Row
    {
        const char* name;
        ISFValue value;
        bool asBool;
        std::int64_t asLong;
        float asFloat;
    };
    // NaN and -0.5 read as true, since neither equals zero. A long is cut toward zero, so 2.75
    // gives 2 and -0.5 gives 0; NaN gives 0, and 1e30 stops at the largest long.
    const Row rows[] = {
        { "none", std::monostate {}, false, 0, 0.0f },
        { "true", true, true, 1, 1.0f },
        { "long 10", std::int64_t { 10 }, true, 10, 10.0f },
        { "long 0", std::int64_t { 0 }, false, 0, 0.0f },
        { "float 2.75", 2.75f, true, 2, 2.75f },
        { "float -0.5", -0.5f, true, 0, -0.5f },
        { "float not a number", std::numeric_limits<float>::quiet_NaN(), true, 0, std::numeric_limits<float>::quiet_NaN() },
        { "float beyond a long", 1.0e30f, true, std::numeric_limits<std::int64_t>::max(), 1.0e30f },
        { "colour", ISFColor { 0.25f, 0.5f, 0.75f, 1.0f }, false, 0, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isfValueAsBool (row.value), row.asBool);
        EXPECT_EQ (isfValueAsLong (row.value), row.asLong);
        const float asFloat = isfValueAsFloat (row.value);
        // NaN is not equal to itself, so an expected NaN needs its own test.
        EXPECT_TRUE (asFloat == row.asFloat || (std::isnan (asFloat) && std::isnan (row.asFloat))) << asFloat;
    }
    EXPECT_EQ (isfValueAsColor (ISFColor { 0.25f, 0.5f, 0.75f, 0.5f }), (ISFColor { 0.25f, 0.5f, 0.75f, 0.5f }));
    EXPECT_EQ (isfValueAsColor (2.0f), ISFColor {});
}

} // namespace
} // namespace qv::test
