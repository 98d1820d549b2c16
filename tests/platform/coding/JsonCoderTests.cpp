/*
 * Checks the JSON forms of numbers, bools, strings, containers and shared pointers in both
 * directions. Most decoding cases are table rows that run a text through decodeOutcome, which
 * gives the value written out again or the error's description. The encoding cases look at the
 * exact text, at bit-exact round trips, and at the console line printed when a number that is not
 * finite is replaced. Tests that read the console capture it around a single encode, so each
 * message can be tied to its case.
 */
#include "platform/coding/DecodeOutcome.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace qv {
namespace {

using test::decodeOutcome;

// The decoder is a plain function pointer, so rows of one table can each name a different
// instantiation of decodeOutcome.
struct DecodeRow
{
    const char* text;
    std::string (*decode) (const char*);
    const char* expected;
};

void expectOutcomes (std::initializer_list<DecodeRow> rows)
{
    // A mismatch does not stop the loop, so one run reports all failing rows, each with its JSON
    // text.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.decode (row.text), row.expected);
    }
}

TEST (NumberDecoding, IntegersAcceptExactValuesWithinRange)
{
    // The rows sit on both sides of each limit: 127 and 128 for Int8, 4294967295 and 4294967296
    // for UInt32. The parsed type does not matter, only the value, so "1e2" is held as a float and
    // still decodes to 100, and "-0.0" is accepted as an unsigned 0. "9.223372036854775807e18" is
    // rounded to 2^63 as a double, one above the Int64 maximum, and is refused, while the same
    // digits without an exponent stay an exact integer.
    expectOutcomes ({
        { "127", decodeOutcome<std::int8_t>, "127" },
        { "-128", decodeOutcome<std::int8_t>, "-128" },
        { "128", decodeOutcome<std::int8_t>, "dataCorrupted at <root>: Parsed JSON number <128> does not fit in Int8." },
        { "-129", decodeOutcome<std::int8_t>, "dataCorrupted at <root>: Parsed JSON number <-129> does not fit in Int8." },
        { "-1", decodeOutcome<std::uint32_t>, "dataCorrupted at <root>: Parsed JSON number <-1> does not fit in UInt32." },
        { "4294967295", decodeOutcome<std::uint32_t>, "4294967295" },
        { "4294967296", decodeOutcome<std::uint32_t>, "dataCorrupted at <root>: Parsed JSON number <4294967296> does not fit in UInt32." },
        { "9223372036854775807", decodeOutcome<std::int64_t>, "9223372036854775807" },
        { "9223372036854775808", decodeOutcome<std::int64_t>, "dataCorrupted at <root>: Parsed JSON number <9223372036854775808> does not fit in Int64." },
        { "-9223372036854775808", decodeOutcome<std::int64_t>, "-9223372036854775808" },
        { "18446744073709551615", decodeOutcome<std::uint64_t>, "18446744073709551615" },
        // Beyond UInt64 the parser can only hold a float.
        { "18446744073709551616", decodeOutcome<std::uint64_t>, "dataCorrupted at <root>: Parsed JSON number <1.8446744073709552e+19> does not fit in UInt64." },
        // Floats with an integral value count as integers; 2^63 is the first float beyond Int64.
        { "3.0", decodeOutcome<int>, "3" },
        { "1e2", decodeOutcome<std::int16_t>, "100" },
        { "-0.0", decodeOutcome<std::uint8_t>, "0" },
        { "9.223372036854775807e18", decodeOutcome<std::int64_t>, "dataCorrupted at <root>: Parsed JSON number <9.223372036854776e+18> does not fit in Int64." },
        { "3.5", decodeOutcome<int>, "dataCorrupted at <root>: Parsed JSON number <3.5> does not fit in Int32." },
        { "\"5\"", decodeOutcome<int>, "typeMismatch at <root>: Expected to decode Int32 but found a string instead." },
        { "true", decodeOutcome<int>, "typeMismatch at <root>: Expected to decode Int32 but found a bool instead." },
        { "null", decodeOutcome<int>, "valueNotFound at <root>: Expected Int32 value but found null instead." },
    });
}

TEST (NumberDecoding, FloatsMustBeFiniteAndFitTheirType)
{
    // "3.4028235e38" must be judged by what it rounds to as a float, since comparing it as a
    // double with the largest float would refuse the encoder's own output. "3.5e38" is too large
    // for float but passes as a double. An integer such as 7 is accepted and comes back as "7.0".
    expectOutcomes ({
        { "0.1", decodeOutcome<float>, "0.1" },
        { "7", decodeOutcome<float>, "7.0" },
        // The largest float, written in its shortest form, lies a little above it as a double.
        { "3.4028235e38", decodeOutcome<float>, "3.4028235e+38" },
        { "3.5e38", decodeOutcome<float>, "dataCorrupted at <root>: Parsed JSON number <3.5e+38> does not fit in Float." },
        { "-3.5e38", decodeOutcome<float>, "dataCorrupted at <root>: Parsed JSON number <-3.5e+38> does not fit in Float." },
        { "3.5e38", decodeOutcome<double>, "3.5e+38" },
        { "\"1\"", decodeOutcome<float>, "typeMismatch at <root>: Expected to decode Float but found a string instead." },
        { "[1]", decodeOutcome<double>, "typeMismatch at <root>: Expected to decode Double but found an array instead." },
        { "null", decodeOutcome<float>, "valueNotFound at <root>: Expected Float value but found null instead." },
    });

    // A Json built in code may hold what no parsed text can.
    EXPECT_THROW (fromJson<double> (Json (std::numeric_limits<double>::quiet_NaN())), DecodingError);
    EXPECT_THROW (fromJson<float> (Json (std::numeric_limits<double>::infinity())), DecodingError);
}

TEST (ScalarDecoding, BoolAndStringRejectOtherJsonTypes)
{
    // Nothing is coerced: 1 is not true, "true" in quotes is not a bool, and 5 is not a string.
    // null gets its own error kind, valueNotFound, instead of typeMismatch.
    expectOutcomes ({
        { "true", decodeOutcome<bool>, "true" },
        { "1", decodeOutcome<bool>, "typeMismatch at <root>: Expected to decode Bool but found a number instead." },
        { "\"true\"", decodeOutcome<bool>, "typeMismatch at <root>: Expected to decode Bool but found a string instead." },
        { "null", decodeOutcome<bool>, "valueNotFound at <root>: Expected Bool value but found null instead." },
        { "\"é\"", decodeOutcome<std::string>, "\"é\"" },
        { "5", decodeOutcome<std::string>, "typeMismatch at <root>: Expected to decode String but found a number instead." },
        { "{}", decodeOutcome<std::string>, "typeMismatch at <root>: Expected to decode String but found a dictionary instead." },
    });
}

TEST (NumberEncoding, FloatIsWrittenInItsShortestForm)
{
    struct Row
    {
        float value;
        const char* text;
    };
    // Widening a float to double before printing would show digits the float never had: 0.1f would
    // read 0.10000000149011612. The shortest text that still identifies the float is expected
    // instead, with ".0" kept on whole values.
    const Row rows[] = {
        { 0.1f, "0.1" },
        { 1.0f / 3.0f, "0.33333334" },
        { -2.5e-8f, "-2.5e-08" },
        { 16777216.0f, "16777216.0" },
        { std::numeric_limits<float>::max(), "3.4028235e+38" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (toJson (row.value).dump(), row.text);
}

TEST (NumberEncoding, FloatReadsBackBitForBit)
{
    // 7.038531e-26 is the one float whose shortest text, read as a double, rounds back to a
    // neighbour; the encoder keeps its exact value instead.
    for (const float value : { 7.038531e-26f, -7.038531e-26f, 0.1f, std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(), -0.0f })
    {
        SCOPED_TRACE (value);
        // The value passes through real text, so both the printing and the parsing take part in
        // the round trip.
        const auto decoded = decodeJsonText<float> (toJson (value).dump());
        // Comparing bits also catches a lost sign on -0.0, which == would treat as equal to 0.0.
        EXPECT_EQ (std::bit_cast<std::uint32_t> (decoded), std::bit_cast<std::uint32_t> (value));
    }
}

TEST (NumberEncoding, NonFiniteNumbersAreWrittenAsTheFieldsDefaultAndReportedOncePerEncode)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* what;
        // The encode is held back in a function so that it runs after the capture has started;
        // encoding while the table is built would print too early.
        std::function<Json()> encode;
        Json expected;
        const char* console;
    } cases[] = {
        { "a float", [=] { return toJson (nan); }, 0.0, "a number" },
        { "a double", [=] { return toJson (-infinity); }, 0.0, "a number" },
        { "in an array", [=] { return toJson (std::vector<float> { 1.0f, nan, nan }); }, Json::array ({ 1.0, 0.0, 0.0 }), "a number" },
        { "in a map", [=] { return toJson (std::map<std::string, double> { { "gain", infinity } }); }, Json { { "gain", 0.0 } }, "a number" },
        { "with the field's default", [=] { return encodeFinite (nan, 0.5f, "smooth_rise"); }, 0.5, "smooth_rise" },
        { "a default that is no number either", [=] { return encodeFinite (infinity, infinity, "gain"); }, 0.0, "gain" },
    };
    // The array row holds two NaNs and still expects one console line, so the report belongs to
    // the encode as a whole and not to each number. Without a field name the line says "a number".
    // Where the given default is infinite as well, 0.0 is written, so the output is finite in all
    // rows.
    for (const auto& each : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ (each.encode(), each.expected) << each.what;
        EXPECT_EQ (::testing::internal::GetCapturedStderr(),
                   std::string ("Wrote the default in place of a number that is not finite: ") + each.console + "\n")
            << each.what;
    }

    ::testing::internal::CaptureStderr();
    // Guards against a report when nothing was replaced.
    EXPECT_EQ (toJson (std::vector<float> { 0.25f, 1.0f }), Json::array ({ 0.25, 1.0 }));
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "") << "finite numbers are written as they are";
}

TEST (ContainerDecoding, RoundTripsAndReportsTheFailingElement)
{
    const std::vector<std::optional<int>> sparse { 1, std::nullopt, 3 };
    // Inside an array an empty optional is written as null, because leaving it out would shift the
    // elements after it.
    EXPECT_EQ (toJson (sparse).dump(), "[1,null,3]");
    EXPECT_EQ (fromJson<std::vector<std::optional<int>>> (toJson (sparse)), sparse);

    using Curves = std::map<std::string, std::vector<float>>;
    // The map sorts its keys, so "a" is written before "b" although it is listed second here.
    const Curves curves { { "b", { 0.5f } }, { "a", {} } };
    EXPECT_EQ (toJson (curves).dump(), R"({"a":[],"b":[0.5]})");
    EXPECT_EQ (fromJson<Curves> (toJson (curves)), curves);

    // The path grows by one element per container level: in "[[1], [2, null]]" the null is element
    // 1 of element 1, hence "[1][1]". A wrong container type is reported at the container's own
    // path. null is an error for an int but a valid value for an optional, as the last row shows.
    expectOutcomes ({
        { "[1, \"x\"]", decodeOutcome<std::vector<int>>, "typeMismatch at [1]: Expected to decode Int32 but found a string instead." },
        { "[[1], [2, null]]", decodeOutcome<std::vector<std::vector<int>>>, "valueNotFound at [1][1]: Expected Int32 value but found null instead." },
        { "{\"a\": [1]}", decodeOutcome<std::vector<int>>, "typeMismatch at <root>: Expected to decode Array<Any> but found a dictionary instead." },
        { "{\"a\": [0.5], \"b\": [true]}", decodeOutcome<std::map<std::string, std::vector<float>>>, "typeMismatch at b[0]: Expected to decode Float but found a bool instead." },
        { "[]", decodeOutcome<std::map<std::string, int>>, "typeMismatch at <root>: Expected to decode Dictionary<String, Any> but found an array instead." },
        { "null", decodeOutcome<std::optional<std::string>>, "null" },
    });
}

TEST (ContainerDecoding, SharedPointerDecodesANewObjectAndRefusesNull)
{
    // The pointee is const, so the decoder has to finish the string before it hands out the
    // pointer.
    const auto decoded = fromJson<std::shared_ptr<const std::string>> (Json ("kick"));
    ASSERT_NE (decoded, nullptr);
    EXPECT_EQ (*decoded, "kick");
    // A pointer is written as the value it points to, with no wrapper around it.
    EXPECT_EQ (toJson (decoded), Json ("kick"));

    // An empty pointer throws instead of becoming null.
    EXPECT_THROW (toJson (std::shared_ptr<std::string>()), EncodingError);
}

} // namespace
} // namespace qv
