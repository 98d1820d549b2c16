/*
 * Feeds shader texts to parseISFShader and compares the header, the code or the error that comes
 * back with values written out in the tests. Headers that should be accepted mostly go through a
 * helper that wraps JSON in the leading comment, turns a parse error into a test failure and hands
 * on an empty header, so tests check list sizes before they index. Texts to be refused, and the
 * one that checks the split between header and code, go to the parser directly, since there the
 * error or the remaining text is what matters. No state passes from one test to another.
 */
#include "render/isf/ISFHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

std::string shaderWithHeader (const std::string& json)
{
    return "/*" + json + "*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
}

// ASSERT macros need a function that returns void, so a parse error is recorded with ADD_FAILURE
// and an empty header is returned. The test goes on after that, which is why callers assert the
// number of inputs, passes or targets before reading one by index.
ISFHeader parseHeader (const std::string& json)
{
    const auto parsed = parseISFShader (shaderWithHeader (json));
    if (! parsed.has_value())
    {
        ADD_FAILURE() << parsed.error().describe();
        return {};
    }
    return parsed.value().header;
}

// Evaluates a size expression with a lookup that knows WIDTH and HEIGHT and answers 7 for any
// other name. An expression over an input thus gives 7 whatever the input's DEFAULT is. Names
// reach the lookup without their dollar sign: "$WIDTH/2.0" asks for WIDTH and gives 640 / 2 = 320.
double sizeOf (const ISFExpression& expression, double width = 640.0, double height = 480.0)
{
    return expression.evaluate ([&] (std::string_view name) { return name == "WIDTH" ? width : (name == "HEIGHT" ? height : 7.0); });
}

// One input of each type goes through a single header, so the checks also pin that inputs keep the
// order of the JSON. Numbers take the type of their input: 10 becomes a 64-bit integer for the
// long, and -1 a float for the range.
TEST (ISFHeader, ReadsEveryInputTypeWithItsAttributes)
{
    const auto header = parseHeader (R"J({
        "ISFVSN": "2",
        "INPUTS": [
            { "NAME": "inputImage", "TYPE": "image" },
            { "NAME": "reset", "TYPE": "event", "LABEL": "Reset" },
            { "NAME": "invert", "TYPE": "bool", "DEFAULT": 1 },
            { "NAME": "rays", "TYPE": "long", "VALUES": [5, 10, 25], "LABELS": ["Few", "Some", "Many"], "DEFAULT": 10, "IDENTITY": 5 },
            { "NAME": "amount", "TYPE": "float", "DEFAULT": 0.25, "MIN": -1, "MAX": 2.5, "IDENTITY": 0 },
            { "NAME": "center", "TYPE": "point2D", "DEFAULT": [0.5, 0.25], "MIN": [0, 0], "MAX": [1, 1] },
            { "NAME": "tint", "TYPE": "color", "DEFAULT": [1, 0.5, 0, 0.75] },
            { "NAME": "wave", "TYPE": "audio", "MAX": 256 },
            { "NAME": "spectrum", "TYPE": "audioFFT" }
        ]
    })J");
    // Fatal, because the checks below index up to in[8].
    ASSERT_EQ (header.inputs.size(), 9u);
    const auto& in = header.inputs;

    EXPECT_EQ (in[0].name, "inputImage");
    EXPECT_EQ (in[0].type, ISFInputType::image);

    EXPECT_EQ (in[1].type, ISFInputType::event);
    EXPECT_EQ (in[1].label, "Reset");

    EXPECT_EQ (in[2].type, ISFInputType::boolean);
    // The JSON gives the number 1 here; a bool input takes it as true.
    EXPECT_EQ (in[2].defaultValue, ISFValue (true));

    EXPECT_EQ (in[3].type, ISFInputType::longInteger);
    EXPECT_EQ (in[3].values, (std::vector<std::int64_t> { 5, 10, 25 }));
    EXPECT_EQ (in[3].labels, (std::vector<std::string> { "Few", "Some", "Many" }));
    EXPECT_EQ (in[3].defaultValue, ISFValue (std::int64_t { 10 }));
    EXPECT_EQ (in[3].identity, ISFValue (std::int64_t { 5 }));

    EXPECT_EQ (in[4].type, ISFInputType::floatNumber);
    EXPECT_EQ (in[4].defaultValue, ISFValue (0.25f));
    // An optional compared with a plain number is unequal when empty, so these checks show that
    // the range is present as well as what it holds.
    EXPECT_EQ (in[4].min, -1.0f);
    EXPECT_EQ (in[4].max, 2.5f);
    EXPECT_EQ (in[4].identity, ISFValue (0.0f));

    EXPECT_EQ (in[5].type, ISFInputType::point2D);
    EXPECT_EQ (in[5].defaultValue, ISFValue (ISFPoint { 0.5f, 0.25f }));
    // The range of a point has a component for each axis, so it is held as a point of its own,
    // apart from the single floats in min and max.
    EXPECT_EQ (in[5].vectorMax, ISFValue (ISFPoint { 1.0f, 1.0f }));

    EXPECT_EQ (in[6].type, ISFInputType::color);
    EXPECT_EQ (in[6].defaultValue, ISFValue (ISFColor { 1.0f, 0.5f, 0.0f, 0.75f }));

    EXPECT_EQ (in[7].type, ISFInputType::audio);
    EXPECT_EQ (in[7].max, 256.0f);
    EXPECT_EQ (in[8].type, ISFInputType::audioFFT);
    // Audio without MAX stays without one, unlike a float input, whose missing MAX becomes 1 in
    // the next test.
    EXPECT_EQ (in[8].max, std::nullopt);
}

// Pins what a missing or loosely typed DEFAULT, MIN or MAX turns into. A float ends up with a
// range and a default in each case, while the other types in the table report no scalar range,
// even the bool that writes one.
TEST (ISFHeader, FillsInDefaultsForMissingKeys)
{
    struct Row
    {
        const char* name;
        // One JSON object, put between the brackets of an INPUTS array in the loop below.
        const char* input;
        ISFValue defaultValue;
        std::optional<float> min;
        std::optional<float> max;
    };
    // A float without DEFAULT starts at its MIN, so MIN 2 and MAX 8 give 2; without a range it
    // gets 0 to 1. A range written upside down is neither swapped nor used to clamp: MIN 1, MAX
    // 0.05 and DEFAULT 3 come out unchanged. A long may write its DEFAULT as 4.0, and a colour
    // given three components, or none, gets an alpha of 1.
    const Row rows[] = {
        { "float without range or default", R"J({ "NAME": "x", "TYPE": "float" })J", 0.0f, 0.0f, 1.0f },
        { "float without default", R"J({ "NAME": "x", "TYPE": "float", "MIN": 2, "MAX": 8 })J", 2.0f, 2.0f, 8.0f },
        { "float range kept inverted", R"J({ "NAME": "x", "TYPE": "float", "MIN": 1, "MAX": 0.05, "DEFAULT": 3 })J", 3.0f, 1.0f, 0.05f },
        { "bool written as 0.0", R"J({ "NAME": "x", "TYPE": "bool", "DEFAULT": 0.0, "MIN": 0, "MAX": 1 })J", false, std::nullopt, std::nullopt },
        { "bool without default", R"J({ "NAME": "x", "TYPE": "bool" })J", false, std::nullopt, std::nullopt },
        { "event", R"J({ "NAME": "x", "TYPE": "event" })J", std::monostate {}, std::nullopt, std::nullopt },
        { "long defaults to its first value", R"J({ "NAME": "x", "TYPE": "long", "VALUES": [3, 4], "LABELS": ["a", "b"] })J", std::int64_t { 3 }, std::nullopt, std::nullopt },
        { "long default written as float", R"J({ "NAME": "x", "TYPE": "long", "VALUES": [3, 4], "DEFAULT": 4.0 })J", std::int64_t { 4 }, std::nullopt, std::nullopt },
        { "point without default", R"J({ "NAME": "x", "TYPE": "point2D" })J", ISFPoint {}, std::nullopt, std::nullopt },
        { "colour without default", R"J({ "NAME": "x", "TYPE": "color" })J", ISFColor { 0.0f, 0.0f, 0.0f, 1.0f }, std::nullopt, std::nullopt },
        { "colour of three components", R"J({ "NAME": "x", "TYPE": "color", "DEFAULT": [0.5, 0.5, 0.5] })J", ISFColor { 0.5f, 0.5f, 0.5f, 1.0f }, std::nullopt, std::nullopt },
        { "image with a null default", R"J({ "NAME": "x", "TYPE": "image", "DEFAULT": null })J", std::monostate {}, std::nullopt, std::nullopt },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto header = parseHeader (std::string (R"J({ "ISFVSN": "2", "INPUTS": [)J") + row.input + "] }");
        // Ends the whole test when it fails, so later rows are not run; the EXPECT lines below let
        // the loop go on.
        ASSERT_EQ (header.inputs.size(), 1u);
        EXPECT_EQ (header.inputs[0].defaultValue, row.defaultValue);
        EXPECT_EQ (header.inputs[0].min, row.min);
        EXPECT_EQ (header.inputs[0].max, row.max);
    }
}

// MIN and MAX are both included: 2 and 5 give the four values 2, 3, 4, 5, and the default is the
// first of them. Three labels alone give the values 0, 1, 2, so DEFAULT 1 picks "b". With none of
// these keys the default is 0.
TEST (ISFHeader, LongWithoutValuesTakesMinToMaxOrTheLabelIndices)
{
    const auto header = parseHeader (R"J({ "INPUTS": [
        { "NAME": "range", "TYPE": "long", "MIN": 2, "MAX": 5 },
        { "NAME": "labelled", "TYPE": "long", "LABELS": ["a", "b", "c"], "DEFAULT": 1 },
        { "NAME": "bare", "TYPE": "long" }
    ] })J");
    ASSERT_EQ (header.inputs.size(), 3u);
    EXPECT_EQ (header.inputs[0].values, (std::vector<std::int64_t> { 2, 3, 4, 5 }));
    EXPECT_EQ (header.inputs[0].defaultValue, ISFValue (std::int64_t { 2 }));
    EXPECT_EQ (header.inputs[1].values, (std::vector<std::int64_t> { 0, 1, 2 }));
    EXPECT_EQ (header.inputs[1].defaultValue, ISFValue (std::int64_t { 1 }));
    // Absent, not an empty list: a reader must test the optional before it offers choices.
    EXPECT_EQ (header.inputs[2].values, std::nullopt);
    EXPECT_EQ (header.inputs[2].labels, std::nullopt);
    EXPECT_EQ (header.inputs[2].defaultValue, ISFValue (std::int64_t { 0 }));
}

// The major version is the leading number of ISFVSN, 2 for "2.1.3", while isfVersion keeps the
// whole text. A JSON number is turned into text, and a header without the key counts as version 1
// with an empty string.
TEST (ISFHeader, ReadsVersionsTextsAndCategories)
{
    struct Row
    {
        const char* name;
        const char* json;
        int major;
        std::string version;
    };
    const Row rows[] = {
        { "no ISFVSN is the first version", R"J({ "DESCRIPTION": "d" })J", 1, "" },
        { "string", R"J({ "ISFVSN": "2" })J", 2, "2" },
        { "dotted string", R"J({ "ISFVSN": "2.1.3" })J", 2, "2.1.3" },
        { "number", R"J({ "ISFVSN": 2 })J", 2, "2" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto header = parseHeader (row.json);
        EXPECT_EQ (header.majorVersion, row.major);
        EXPECT_EQ (header.isfVersion, row.version);
    }

    const auto header = parseHeader (R"J({ "ISFVSN": "2", "VSN": "", "DESCRIPTION": "Blurs", "CREDIT": "Someone",
                                           "CATEGORIES": ["Blur", "Stylize"], "KEYWORDS": ["ignored"] })J");
    EXPECT_EQ (header.description, "Blurs");
    EXPECT_EQ (header.credit, "Someone");
    EXPECT_EQ (header.fileVersion, "");
    EXPECT_EQ (header.categories, (std::vector<std::string> { "Blur", "Stylize" }));
    EXPECT_TRUE (header.inputs.empty());
    // A header without PASSES still yields one pass with no target, so code that walks the passes
    // has something to draw.
    ASSERT_EQ (header.passes.size(), 1u);
    EXPECT_EQ (header.passes[0].target, std::nullopt);
}

// A target comes into being at the first pass that names it, and a later pass with the same name
// shares it: five passes give three targets, since halfSize is named twice and the last pass names
// none. The second pass writes its settings in lower case and uses 1 for true, and both are
// accepted.
TEST (ISFHeader, PassesDeclareTargetsWithPersistenceFloatAndSize)
{
    const auto header = parseHeader (R"J({
        "ISFVSN": "2",
        "INPUTS": [ { "NAME": "trailCount", "TYPE": "float", "DEFAULT": 7 } ],
        "PASSES": [
            { "TARGET": "halfSize", "WIDTH": "$WIDTH/2.0", "HEIGHT": "floor($HEIGHT/2.0)", "DESCRIPTION": "ignored" },
            { "TARGET": "state", "persistent": true, "float": 1, "width": 1, "height": 1 },
            { "TARGET": "trails", "PERSISTENT": 1, "WIDTH": "$trailCount" },
            { "TARGET": "halfSize" },
            { "FLOAT": true }
        ]
    })J");
    ASSERT_EQ (header.passes.size(), 5u);
    ASSERT_EQ (header.targets.size(), 3u);

    // The fourth pass names halfSize again without WIDTH or HEIGHT. That must not reset the target
    // to full size, so what the first pass declared is still expected here.
    const auto& half = header.targets[0];
    EXPECT_EQ (half.name, "halfSize");
    EXPECT_FALSE (half.persistent);
    EXPECT_FALSE (half.floatTarget);
    EXPECT_DOUBLE_EQ (sizeOf (half.width), 320.0);
    EXPECT_DOUBLE_EQ (sizeOf (half.height), 240.0);

    const auto& state = header.targets[1];
    EXPECT_TRUE (state.persistent);
    EXPECT_TRUE (state.floatTarget);
    // A plain number in the JSON becomes an expression too, so a size is evaluated the same way
    // whether it was written as 1 or as a formula.
    EXPECT_DOUBLE_EQ (sizeOf (state.width), 1.0);

    const auto& trails = header.targets[2];
    EXPECT_TRUE (trails.persistent);
    // The 7 comes from the lookup in sizeOf, not from the DEFAULT of trailCount, which has the
    // same value. What this shows is that the input's name reaches the lookup.
    EXPECT_DOUBLE_EQ (sizeOf (trails.width), 7.0);
    // This pass gives no HEIGHT, so the expression yields the full 480.
    EXPECT_DOUBLE_EQ (sizeOf (trails.height), 480.0);

    // The target of a pass is an index into header.targets, and 0 is a real index. A pass without
    // a target holds an empty optional, so code must test the optional and not compare with zero.
    EXPECT_EQ (header.passes[0].target, 0u);
    EXPECT_EQ (header.passes[3].target, 0u);
    EXPECT_EQ (header.passes[4].target, std::nullopt);
    // With no target to carry the flag, the request for float precision is kept on the pass
    // itself.
    EXPECT_TRUE (header.passes[4].floatOutput);
}

// PERSISTENT_BUFFERS comes as a list of names or as a dictionary of settings, and both end up in
// the same list of targets that PASSES fills.
TEST (ISFHeader, FirstVersionPersistentBuffersMarkTheirPasses)
{
    // Listed as names: the pass that targets one becomes persistent.
    const auto listed = parseHeader (R"J({ "PERSISTENT_BUFFERS": ["feedback"],
                                          "PASSES": [ { "TARGET": "feedback" }, {} ] })J");
    ASSERT_EQ (listed.targets.size(), 1u);
    EXPECT_TRUE (listed.targets[0].persistent);
    EXPECT_EQ (listed.majorVersion, 1);

    // As a dictionary: its settings fill in what the pass leaves out; the pass's own win.
    const auto described = parseHeader (R"J({
        "PERSISTENT_BUFFERS": {
            "data": { "FLOAT": true, "WIDTH": 1, "HEIGHT": 2 },
            "sized": { "WIDTH": "$WIDTH/4.0", "HEIGHT": 10 },
            "unused": { "WIDTH": 8, "HEIGHT": 8 }
        },
        "PASSES": [ { "TARGET": "data" }, { "TARGET": "sized", "WIDTH": 3 }, {} ]
    })J");
    ASSERT_EQ (described.targets.size(), 3u);
    // Targets named by passes come first, in pass order; the buffer that only the dictionary names
    // follows at index 2.
    const auto& data = described.targets[0];
    EXPECT_TRUE (data.persistent);
    EXPECT_TRUE (data.floatTarget);
    EXPECT_DOUBLE_EQ (sizeOf (data.width), 1.0);
    EXPECT_DOUBLE_EQ (sizeOf (data.height), 2.0);
    const auto& sized = described.targets[1];
    // The pass gives 3 and the dictionary "$WIDTH/4.0", which would be 640 / 4 = 160. Each key is
    // settled by itself, so the height still comes from the dictionary.
    EXPECT_DOUBLE_EQ (sizeOf (sized.width), 3.0);
    EXPECT_DOUBLE_EQ (sizeOf (sized.height), 10.0);

    // A buffer no pass writes still exists, for passes that read it.
    const auto& unused = described.targets[2];
    EXPECT_EQ (unused.name, "unused");
    EXPECT_TRUE (unused.persistent);
    EXPECT_DOUBLE_EQ (sizeOf (unused.width), 8.0);
    ASSERT_EQ (described.passes.size(), 3u);
    EXPECT_EQ (described.passes[2].target, std::nullopt);
}

// In a dictionary the key is the image's name; in an array the entry carries NAME. The path is
// kept as written, even with ".." in it, because the parser gets only the text and no folder to
// resolve it against.
TEST (ISFHeader, ImportedImagesAsDictionaryOrArray)
{
    const auto dictionary = parseHeader (R"J({ "IMPORTED": { "mask": { "PATH": "mask.png" }, "noise": { "PATH": "../noise.png" } } })J");
    ASSERT_EQ (dictionary.imported.size(), 2u);
    EXPECT_EQ (dictionary.imported[0].name, "mask");
    EXPECT_EQ (dictionary.imported[0].path, "mask.png");
    EXPECT_EQ (dictionary.imported[1].path, "../noise.png");

    const auto array = parseHeader (R"J({ "IMPORTED": [ { "NAME": "cursor", "PATH": "./cursor.png" } ] })J");
    ASSERT_EQ (array.imported.size(), 1u);
    EXPECT_EQ (array.imported[0].name, "cursor");
    EXPECT_EQ (array.imported[0].path, "./cursor.png");
}

TEST (ISFHeader, SplitsHeaderFromCodeAndCountsLines)
{
    const std::string text = "\xEF\xBB\xBF\n\n  /*\n{\n\"ISFVSN\": \"2\"\n}\n*/\nvoid main() {}\n";
    const auto parsed = parseISFShader (text);
    ASSERT_TRUE (parsed.has_value()) << parsed.error().describe();
    EXPECT_EQ (parsed.value().code, "\nvoid main() {}\n");
    // The code starts right after "*/", on the header's last line.
    EXPECT_EQ (parsed.value().codeLine, 7);
}

// Each text holds one fault, and the test pins both a fragment of the message and the exact line.
// Fragments leave the rest of the wording free to change.
TEST (ISFHeader, RefusesBadHeadersNamingTheProblemAndItsLine)
{
    struct Row
    {
        const char* name;
        std::string text;
        const char* message;
        // Counted from 1 in the whole text, with 0 for errors that come without a line.
        int line;
    };
    const std::string many (ISFHeaderLimits::maxInputs + 1, 'x');
    std::string tooManyInputs = "/*{ \"INPUTS\": [";
    // The bound is inclusive, so this writes one entry more than the limit, in0 to in128 for a
    // limit of 128. The names differ from each other, or the check for duplicates could refuse the
    // header first.
    for (std::size_t i = 0; i <= ISFHeaderLimits::maxInputs; ++i)
        tooManyInputs += (i ? ",{" : "{") + std::string ("\"NAME\": \"in") + std::to_string (i) + "\", \"TYPE\": \"float\"}";
    tooManyInputs += "] }*/";
    std::string tooManyPasses = "/*{ \"PASSES\": [";
    // An empty object is a valid pass, so only the number of them can be what is refused.
    for (std::size_t i = 0; i <= ISFHeaderLimits::maxPasses; ++i)
        tooManyPasses += i ? ",{}" : "{}";
    tooManyPasses += "] }*/";

    const Row rows[] = {
        { "no comment", "void main() {}", "has no ISF header", 1 },
        { "unclosed comment", "\n/*{ \"ISFVSN\": \"2\" }\nvoid main() {}", "never closed", 2 },
        { "invalid JSON", "/*{\n\"ISFVSN\": \"2\",\n\"INPUTS\": [ { \"NAME\": } ]\n}*/", "not valid JSON", 3 },
        { "not an object", "/*[1, 2]*/", "not a JSON object", 0 },
        { "too deep", "/*{ \"A\": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]] }*/", "deeper than the limit", 0 },
        { "bad version", "/*{ \"ISFVSN\": \"two\" }*/", "ISFVSN \"two\" is not a version number", 1 },
        { "input without name", "/*{ \"INPUTS\": [ { \"TYPE\": \"float\" } ] }*/", "Input 0 has no NAME", 0 },
        { "input with unknown type", "/*{\n\"INPUTS\": [\n{ \"NAME\": \"warp\", \"TYPE\": \"cube\" } ] }*/", "Input \"warp\" has the unknown TYPE \"cube\"", 3 },
        { "name that is no identifier", "/*{ \"INPUTS\": [ { \"NAME\": \"a b\", \"TYPE\": \"float\" } ] }*/", "not an identifier", 1 },
        { "name that injects code", "/*{ \"INPUTS\": [ { \"NAME\": \"x;}void f(){\", \"TYPE\": \"float\" } ] }*/", "not an identifier", 1 },
        { "reserved name", "/*{ \"INPUTS\": [ { \"NAME\": \"TIME\", \"TYPE\": \"float\" } ] }*/", "reserves", 1 },
        { "keyword name", "/*{ \"INPUTS\": [ { \"NAME\": \"float\", \"TYPE\": \"float\" } ] }*/", "reserves", 1 },
        { "duplicate name", "/*{ \"INPUTS\": [ { \"NAME\": \"a\", \"TYPE\": \"float\" }, { \"NAME\": \"a\", \"TYPE\": \"bool\" } ] }*/", "already gives", 1 },
        { "target named as an input", "/*{ \"INPUTS\": [ { \"NAME\": \"a\", \"TYPE\": \"float\" } ], \"PASSES\": [ { \"TARGET\": \"a\" } ] }*/", "already gives", 1 },
        { "float default that is text", "/*{ \"INPUTS\": [ { \"NAME\": \"a\", \"TYPE\": \"float\", \"DEFAULT\": \"1\" } ] }*/", "DEFAULT that is not a number", 1 },
        { "float beyond a float", "/*{ \"INPUTS\": [ { \"NAME\": \"a\", \"TYPE\": \"float\", \"MAX\": 1e300 } ] }*/", "range of a float", 1 },
        { "point of three", "/*{ \"INPUTS\": [ { \"NAME\": \"p\", \"TYPE\": \"point2D\", \"DEFAULT\": [1, 2, 3] } ] }*/", "array of 2 numbers", 1 },
        { "labels and values differ", "/*{ \"INPUTS\": [ { \"NAME\": \"l\", \"TYPE\": \"long\", \"VALUES\": [1, 2], \"LABELS\": [\"a\"] } ] }*/", "2 VALUES but 1 LABELS", 1 },
        { "fractional long value", "/*{ \"INPUTS\": [ { \"NAME\": \"l\", \"TYPE\": \"long\", \"VALUES\": [1.5] } ] }*/", "whole numbers", 1 },
        { "audio max of zero", "/*{ \"INPUTS\": [ { \"NAME\": \"w\", \"TYPE\": \"audio\", \"MAX\": 0 } ] }*/", "MAX outside", 1 },
        { "too many inputs", tooManyInputs, "more than 128 entries", 1 },
        { "too many passes", tooManyPasses, "more than 32 entries", 1 },
        { "passes not an array", "/*{ \"PASSES\": {} }*/", "PASSES is not an array", 1 },
        { "bad size expression", "/*{\n\"PASSES\": [\n{ \"TARGET\": \"buf\", \"WIDTH\": \"$DEPTH*2\" } ] }*/", "unknown variable $DEPTH", 3 },
        { "size from a colour", "/*{ \"INPUTS\": [ { \"NAME\": \"c\", \"TYPE\": \"color\" } ], \"PASSES\": [ { \"TARGET\": \"b\", \"WIDTH\": \"$c\" } ] }*/", "unknown variable $c", 1 },
        { "target that is no identifier", "/*{ \"PASSES\": [ { \"TARGET\": \"my buffer\" } ] }*/", "not an identifier", 1 },
        { "imported without path", "/*{ \"IMPORTED\": { \"mask\": {} } }*/", "Imported image \"mask\" has no PATH", 1 },
        { "imported cube map", "/*{ \"IMPORTED\": { \"sky\": { \"PATH\": \"sky.png\", \"TYPE\": \"cube\" } } }*/", "only plain 2-D images", 1 },
        { "imported absolute path", "/*{ \"IMPORTED\": { \"mask\": { \"PATH\": \"/etc/passwd\" } } }*/", "not relative", 1 },
        { "persistent buffers of numbers", "/*{ \"PERSISTENT_BUFFERS\": [1] }*/", "neither an array of names", 1 },
        { "header too large", "/*{ \"DESCRIPTION\": \"" + std::string (ISFHeaderLimits::maxHeaderBytes, 'x') + "\" }*/", "larger than", 1 },
        { "file too large", "/*{}*/" + std::string (ISFHeaderLimits::maxFileBytes, ' '), "larger than", 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto parsed = parseISFShader (row.text);
        // Fatal, since a text that was accepted has no error for the next lines to read.
        ASSERT_FALSE (parsed.has_value());
        EXPECT_NE (parsed.error().message.find (row.message), std::string::npos) << parsed.error().message;
        EXPECT_EQ (parsed.error().line, row.line) << parsed.error().message;
    }
}

} // namespace
} // namespace qv::test
