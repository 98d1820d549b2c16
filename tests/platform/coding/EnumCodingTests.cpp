/*
 * Checks how enums and variants are turned into JSON and back through tables specialised for their
 * types. The test types come first, then the specialisations in namespace qv, then the tests,
 * because a specialisation must be declared before the first use that would instantiate it. Plain
 * enums travel as a string or an integer, while variants travel as an object whose single known
 * key names the active case. Failures are compared as one-line descriptions, so a table row can
 * hold either outcome.
 */
#include "platform/coding/DecodeOutcome.h"
#include "platform/coding/EnumCoding.h"

#include <gtest/gtest.h>

namespace qv::test {

enum class BlendMode
{
    add,
    multiply,
    screen
};

// The gaps between the values let a test use 3, which lies inside the range but belongs to no
// case.
enum class Quality : int
{
    low = 0,
    high = 2,
    ultra = 5
};

struct Lfo
{
    float rate = 1.0f;
    float depth = 1.0f;
};

// Three cases: two with payloads of different kinds and one without.
using Modulation = std::variant<Lfo, float, std::monostate>;

// A bus send before or after the fader (the same payload type twice), or muted.
struct Muted : NoPayload
{
};
using Routing = std::variant<int, int, Muted>;

} // namespace qv::test

template <>
struct qv::JsonEnumCases<qv::test::BlendMode>
{
    using E = qv::test::BlendMode;
    static constexpr std::string_view typeName = "BlendMode";
    // The text for screen differs from its enumerator, which shows that the table alone decides
    // what is written and accepted.
    static constexpr std::array cases {
        EnumCase<E> { E::add, "add" },
        EnumCase<E> { E::multiply, "multiply" },
        EnumCase<E> { E::screen, "screenBlend" },
    };
};

template <>
struct qv::JsonEnumCases<qv::test::Quality>
{
    using E = qv::test::Quality;
    static constexpr std::string_view typeName = "Quality";
    // Switches the JSON form to the underlying integer: high is written as 2, and the string
    // "high" is then refused on reading.
    static constexpr bool rawInteger = true;
    static constexpr std::array cases {
        EnumCase<E> { E::low, "low" },
        EnumCase<E> { E::high, "high" },
        EnumCase<E> { E::ultra, "ultra" },
    };
};

template <>
struct qv::JsonSchema<qv::test::Lfo>
{
    using T = qv::test::Lfo;
    static constexpr std::string_view mismatchDescription = "Wrong type for Lfo";
    // Both keys are required, so an object with only "rate" fails for want of "depth" even though
    // the member has a default.
    static constexpr auto keys = std::tuple { key ("rate", &T::rate), key ("depth", &T::depth) };
};

template <>
struct qv::JsonTaggedCases<qv::test::Modulation>
{
    // Names belong to the variant's alternatives by position: index 0 is "lfo", 1 is "constant", 2
    // is "off". Reordering one side without the other would change the meaning of stored text.
    static constexpr std::array<std::string_view, 3> names { "lfo", "constant", "off" };
};

template <>
struct qv::JsonTaggedCases<qv::test::Routing>
{
    static constexpr std::array<std::string_view, 3> names { "pre", "post", "mute" };
    // With a description, a failure inside the variant is wrapped in an error of its own;
    // Modulation has none, so its failures come out unwrapped.
    static constexpr std::string_view mismatchDescription = "Wrong type for Routing";
    static constexpr std::string_view consoleTag = "ROUTING Decode Error";
};

namespace qv::test {
namespace {

TEST (EnumDecoding, RawStringEnumUsesTheNamesInItsTable)
{
    EXPECT_EQ (toJson (BlendMode::screen), Json ("screenBlend"));
    EXPECT_EQ (decodeOutcome<BlendMode> ("\"multiply\""), "\"multiply\"");
    // "screen" is the enumerator's name but not its text in the table, so it is refused.
    EXPECT_EQ (decodeOutcome<BlendMode> ("\"screen\""),
               "dataCorrupted at <root>: Cannot initialize BlendMode from invalid String value screen");
    EXPECT_EQ (decodeOutcome<std::vector<BlendMode>> ("[\"add\", 1]"),
               "typeMismatch at [1]: Expected to decode String but found a number instead.");
    // The enum's underlying type is int, so casting 9 is well defined, yet no table entry matches
    // it and there is nothing to write.
    EXPECT_THROW (toJson (static_cast<BlendMode> (9)), EncodingError);
}

TEST (EnumDecoding, IntegerEnumUsesItsRawValues)
{
    EXPECT_EQ (toJson (Quality::high), Json (2));
    EXPECT_EQ (fromJson<Quality> (Json (5)), Quality::ultra);
    EXPECT_EQ (decodeOutcome<Quality> ("3"), "dataCorrupted at <root>: Cannot initialize Quality from invalid Int32 value 3");
    EXPECT_EQ (decodeOutcome<Quality> ("\"high\""),
               "typeMismatch at <root>: Expected to decode Int32 but found a string instead.");
}

TEST (EnumEncoding, PayloadCasesAreWrittenAsOneKeyObjects)
{
    struct Row
    {
        Modulation value;
        const char* text;
    };
    // A payload sits under "_0"; a case without one is written as an empty object, so the shape
    // stays an object for all cases.
    const Row rows[] = {
        { Lfo { 2.0f, 0.5f }, R"({"lfo":{"_0":{"rate":2.0,"depth":0.5}}})" },
        { 0.25f, R"({"constant":{"_0":0.25}})" },
        { std::monostate {}, R"({"off":{}})" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (toJson (row.value).dump(), row.text);
        EXPECT_EQ (decodeOutcome<Modulation> (row.text), row.text);
    }
}

TEST (EnumDecoding, PayloadCaseNeedsExactlyOneKnownKey)
{
    struct Row
    {
        const char* text;
        const char* expected;
    };
    // Only known keys are counted: "legacy" beside "constant" counts as one and passes, "legacy"
    // alone counts as none, and "off" with "constant" counts as two. The value under the key must
    // be an object even for a case without payload, which is why null and an array under "off"
    // fail while extra members there are ignored.
    const Row rows[] = {
        { R"({"off": {}})", R"({"off":{}})" },
        { R"({"off": {"_0": 1, "note": "ignored"}})", R"({"off":{}})" },
        { R"({"legacy": 1, "constant": {"_0": 0.5}})", R"({"constant":{"_0":0.5}})" },
        { "{}", "typeMismatch at <root>: Invalid number of keys found, expected one." },
        { R"({"legacy": {}})", "typeMismatch at <root>: Invalid number of keys found, expected one." },
        { R"({"off": {}, "constant": {"_0": 1}})", "typeMismatch at <root>: Invalid number of keys found, expected one." },
        { R"({"constant": {}})", "keyNotFound at constant: No value associated with key \"_0\"." },
        { R"({"constant": {"_0": "x"}})", "typeMismatch at constant._0: Expected to decode Float but found a string instead." },
        { R"({"off": null})", "valueNotFound at off: Expected Dictionary<String, Any> value but found null instead." },
        { R"({"off": []})", "typeMismatch at off: Expected to decode Dictionary<String, Any> but found an array instead." },
        { R"("off")", "typeMismatch at <root>: Expected to decode Dictionary<String, Any> but found a string instead." },
        { R"({"lfo": {"_0": {"rate": 1}}})", "typeMismatch at lfo._0: Wrong type for Lfo"
                                             " <- underlying: keyNotFound at lfo._0: No value associated with key \"depth\"." },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (decodeOutcome<Modulation> (row.text), row.expected);
    }
}

TEST (EnumDecoding, CasesSharingAPayloadTypeStayDistinct)
{
    // int occurs twice in the variant, so the index has to be given; a plain 3 would be ambiguous
    // and not compile.
    const Routing post (std::in_place_index<1>, 3);
    EXPECT_EQ (toJson (post).dump(), R"({"post":{"_0":3}})");
    const auto decoded = fromJson<Routing> (toJson (post));
    // The value alone would not show a mix-up, since "pre" could hold the same 3; the index does.
    EXPECT_EQ (decoded.index(), 1u);
    EXPECT_EQ (std::get<1> (decoded), 3);
    EXPECT_EQ (toJson (Routing (Muted {})).dump(), R"({"mute":{}})");
}

TEST (EnumDecoding, TaggedUnionWithADescriptionWrapsItsFailures)
{
    // Capturing must start before the decode, because the console line is printed while the
    // failure is being handled.
    testing::internal::CaptureStderr();
    const auto outcome = decodeOutcome<Routing> (R"({"pre": {"_0": "x"}})");
    const auto console = testing::internal::GetCapturedStderr();

    // The wrapper carries the path of the variant itself, here the root, while the underlying
    // error keeps the exact place. The console gets the underlying error.
    EXPECT_EQ (outcome, "typeMismatch at <root>: Wrong type for Routing"
                        " <- underlying: typeMismatch at pre._0: Expected to decode Int32 but found a string instead.");
    EXPECT_EQ (console, "ROUTING Decode Error typeMismatch at pre._0: Expected to decode Int32 but found a string instead.\n");
}

} // namespace
} // namespace qv::test
