/*
 * Checks both directions of the JSON text layer: text parsed into a document, and a document
 * written out as text. Accepted documents are compared with what Json::parse builds or inspected
 * member by member. Refused texts go through one helper that turns the thrown DecodingError into
 * its description, so success and failure can both be compared as strings. The depth and size
 * limits are probed at the last accepted value and one step past it.
 */
#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Gives the description of the error, or the word "parsed" when nothing is thrown, so one string
// comparison covers either result. An exception of another type is not caught here and fails the
// calling test.
std::string parseFailure (std::string_view text, const JsonLimits& limits = {})
{
    try
    {
        parseJson (text, limits);
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::dataCorrupted);
        // The text is refused as a whole, before any value is decoded from it, so there is no key
        // or index to report.
        EXPECT_TRUE (error.codingPath().empty());
        return error.description();
    }
    return "parsed";
}

// A depth of 3 gives [[[]]], which is as many levels as asked for with no scalar inside.
std::string nested (std::size_t depth)
{
    return std::string (depth, '[') + std::string (depth, ']');
}

TEST (JsonTextDecoding, BuildsTheSameDocumentAsTheReferenceParser)
{
    const std::string text = R"({"tracks": [{"name": "Kick", "gain": -3.5, "mute": false, "id": 18446744073709551615},
                                             {"name": "Snare", "sends": [[], {}, [1, [2, {"x": null}]]]}],
                                 "empty": {}, "ratio": 1e-7, "negative": -9223372036854775808, "text": "é\n\u00e9"})";
    const auto parsed = parseJson (text);

    EXPECT_EQ (parsed, Json::parse (text));
    EXPECT_EQ (parsed.dump(), Json::parse (text).dump()); // member order too
}

TEST (JsonTextDecoding, RejectsTextThatIsNotJson)
{
    struct Row
    {
        std::string text;
        const char* detail;
    };
    // A complete value followed by more text is refused as well, and 1e400 is valid grammar but
    // too large for a double.
    const Row rows[] = {
        { "", "syntax error while parsing value - unexpected end of input" },
        { "{\"a\": 1", "syntax error while parsing object - unexpected end of input" },
        { "[1, 2,]", "syntax error while parsing value - unexpected ']'" },
        { "{\"a\": 1} trailing", "syntax error while parsing value - invalid literal" },
        { "NaN", "syntax error while parsing value - invalid literal" },
        { "[1e400]", "number overflow parsing '1e400'" },
        { "\"\xff\"", "syntax error while parsing value - invalid string: ill-formed UTF-8 byte" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto description = parseFailure (row.text);
        EXPECT_TRUE (description.starts_with ("The given data was not valid JSON. ")) << description;
        EXPECT_NE (description.find (row.detail), std::string::npos) << description;
        // The JSON library puts this tag in front of its own messages; it must not reach the
        // description.
        EXPECT_EQ (description.find ("[json.exception"), std::string::npos) << description;
    }
}

TEST (JsonTextDecoding, BoundsNestingDepth)
{
    const JsonLimits shallow { .maxDepth = 3 };
    // Arrays and objects count alike: array, object, array makes three levels, and the scalar 1
    // adds none. One more bracket pair makes four.
    EXPECT_EQ (parseFailure ("[{\"a\": [1]}]", shallow), "parsed");
    EXPECT_EQ (parseFailure ("[{\"a\": [[1]]}]", shallow),
               "The given data was not valid JSON. Nesting is deeper than the limit of 3 levels.");

    const auto limit = JsonLimits {}.maxDepth;
    EXPECT_EQ (parseFailure (nested (limit)), "parsed");
    EXPECT_EQ (parseFailure (nested (limit + 1)),
               "The given data was not valid JSON. Nesting is deeper than the limit of " + std::to_string (limit) + " levels.");
    // Far past the limit the parser stops at the limit rather than building the whole tower.
    EXPECT_NE (parseFailure (nested (1'000'000)), "parsed");
}

TEST (JsonTextDecoding, BoundsInputSize)
{
    const JsonLimits small { .maxBytes = 9 };
    // This text is exactly 9 bytes long, so the limit itself is still allowed.
    EXPECT_EQ (parseFailure ("[1,2,3,4]", small), "parsed");
    EXPECT_EQ (parseFailure ("[1,2,3,45]", small),
               "The given data was not valid JSON. The input of 10 bytes is larger than the limit of 9 bytes.");
}

TEST (JsonTextDecoding, RepeatedKeyKeepsFirstPositionAndLastValue)
{
    // Small objects are searched member by member, large ones through an index built part-way:
    // repeat the second key and the last one so both kinds of lookup are exercised.
    for (const int memberCount : { 3, 40 })
    {
        SCOPED_TRACE (memberCount);
        const auto lastKey = "k" + std::to_string (memberCount - 1);
        std::string text = "{";
        for (int i = 0; i < memberCount; ++i)
            text += "\"k" + std::to_string (i) + "\": " + std::to_string (i) + ", ";
        // With three members the text is k0, k1, k2, then k1 and k2 again, then end. The closing
        // "end" is a new key, so it shows that members are still appended properly after the
        // repeats.
        text += "\"k1\": {\"replaced\": true}, \"" + lastKey + "\": \"again\", \"end\": 0}";

        const auto parsed = parseJson (text);

        // Repeats add no member, so only "end" raises the count: 4 for three members, 41 for
        // forty. The iterators below rely on this size, hence the assertion that stops the test.
        ASSERT_EQ (parsed.size(), static_cast<std::size_t> (memberCount + 1));
        const auto second = std::next (parsed.begin());
        EXPECT_EQ (second.key(), "k1");
        EXPECT_EQ (second.value(), Json::parse (R"({"replaced": true})"));
        const auto last = std::next (parsed.begin(), memberCount - 1);
        EXPECT_EQ (last.key(), lastKey);
        EXPECT_EQ (last.value(), Json ("again"));
        EXPECT_EQ (std::prev (parsed.end()).key(), "end");
    }
}

TEST (JsonTextEncoding, IndentsByTwoKeepsOrderAndUtf8)
{
    Json value = Json::object();
    // Inserted before "alpha", so sorted keys would show up as a changed order in the output.
    value["zeta"] = "Café ♫";
    value["alpha"] = Json::array ({ 1, 2.5, nullptr });
    value["empty"] = Json::object();

    EXPECT_EQ (prettyJson (value), "{\n"
                                   "  \"zeta\": \"Café ♫\",\n"
                                   "  \"alpha\": [\n"
                                   "    1,\n"
                                   "    2.5,\n"
                                   "    null\n"
                                   "  ],\n"
                                   "  \"empty\": {}\n"
                                   "}");
}

TEST (JsonTextEncoding, WritesInvalidUtf8AsReplacementCharacters)
{
    // Neither 0xFF nor 0xFE can occur in UTF-8. Each bad byte becomes its own U+FFFD, written as
    // EF BF BD, instead of the pair being merged into one or the writer throwing.
    const Json value = std::string ("ok\xff\xfe");
    EXPECT_EQ (prettyJson (value), "\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

} // namespace
} // namespace qv
