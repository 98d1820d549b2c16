/*
 * Checks a value picked from a list of labels and a value holding text: how they are built,
 * compared, edited, and read from and written to JSON. One helper captures stderr around a decode;
 * the other calls it and hands back the error thrown. The list value replaces most unusable keys
 * with fallbacks, while the text value makes up for nothing but a missing identity. Both wrap
 * errors found inside an object and print a line, but let the error for a non-object through as it
 * is.
 */
#include "values/SelectSource.h"
#include "values/SelectValue.h"
#include "values/TextValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using Labels = std::vector<std::string>;

// Decodes text and captures what the console printed meanwhile.
template <class T>
std::shared_ptr<T> decodeCapturing (const char* text, std::string& console)
{
    // The test library allows one stderr capture at a time, so it has to end on both the normal
    // and the throwing path, or the next capture would abort.
    testing::internal::CaptureStderr();
    try
    {
        auto value = decodeJsonText<std::shared_ptr<T>> (text);
        console = testing::internal::GetCapturedStderr();
        return value;
    }
    catch (...)
    {
        console = testing::internal::GetCapturedStderr();
        throw;
    }
}

// The error that decoding text throws, with the console output it printed.
template <class T>
DecodingError decodeFailure (const char* text, std::string& console)
{
    // The error is returned by value, so it outlives the handler. Exceptions of other types pass
    // through and fail the test.
    try
    {
        decodeCapturing<T> (text, console);
    }
    catch (const DecodingError& error)
    {
        return error;
    }
    ADD_FAILURE() << "decoded " << text;
    // Reached when decoding worked. The caller still needs an error, and this one's kind differs
    // from the typeMismatch that callers expect.
    return DecodingError::dataCorrupted ({}, "decoded");
}

//==============================================================================
TEST (SelectValue, ConstructionClampsTheIndexIntoTheOptions)
{
    struct Row
    {
        std::int64_t requested;
        std::int64_t selected;
        const char* option;
    };
    // An index past the end goes to the last option and a negative one to the first: 7 with three
    // options becomes 2. An empty list has no index to clamp to, so it is refused.
    for (const auto& row : { Row { 7, 2, "c" }, Row { -1, 0, "a" }, Row { 1, 1, "b" } })
    {
        SCOPED_TRACE (row.requested);
        const SelectValue value (Labels { "a", "b", "c" }, row.requested);
        EXPECT_EQ (value.selected().get(), row.selected);
        EXPECT_EQ (value.renderSelected(), row.selected);
        EXPECT_EQ (value.selectedOption(), row.option);
        EXPECT_EQ (value.options(), (Labels { "a", "b", "c" }));
    }
    EXPECT_THROW (SelectValue (Labels {}, 0), std::invalid_argument);
}

TEST (SelectValue, SelectingLeavesTheChosenLabelAndReachesTheRenderSide)
{
    SelectValue value (Labels { "a", "b" }, 0);
    // Unlike the constructor the setter does not clamp, and the chosen label stays the one from
    // construction.
    value.setSelected (5);
    EXPECT_EQ (value.selected().get(), 5);
    EXPECT_EQ (value.renderSelected(), 5);
    EXPECT_EQ (value.selectedOption(), "a");
}

TEST (SelectValue, EqualityCoversIndexOptionsAndChosenLabel)
{
    const SelectValue created (Labels { "a", "b" }, 1);
    SelectValue changed (Labels { "a", "b" }, 0);
    changed.setSelected (1);
    EXPECT_FALSE (created == changed); // same index and options, chosen labels "b" and "a"

    EXPECT_TRUE (created == SelectValue (Labels { "a", "b" }, 1));
    EXPECT_FALSE (created == SelectValue (Labels { "a", "c" }, 1));
    EXPECT_FALSE (SelectValue (Labels { "ab" }, 0) == SelectValue (Labels { "a", "b" }, 0));
}

TEST (SelectValueCoding, DecodingFallsBackKeyByKey)
{
    // The expected labels come from the source itself, and the size check guards the reads of
    // ratios[1] below.
    const auto ratios = values (SelectSource::aspectRatios);
    ASSERT_GT (ratios.size(), 1u);

    struct Row
    {
        const char* text;
        std::int64_t selected;
        Labels options;
        std::string option;
    };
    // An index outside the options is kept and has an empty label. An index that is not a whole
    // number, such as a quoted 1 or 1.5, counts as missing and becomes 0. One label of the wrong
    // type discards the whole options list. A readable options list wins over the source; an
    // unreadable one falls back to the source's labels, or to none.
    const Row rows[] = {
        { R"({"selected": 5, "options": ["a", "b"]})", 5, { "a", "b" }, "" },
        { R"({"selected": -1, "options": ["a", "b"]})", -1, { "a", "b" }, "" },
        { R"({"options": ["a", "b"]})", 0, { "a", "b" }, "a" },
        { R"({})", 0, {}, "" },
        { R"({"selected": "1", "options": ["a", "b"]})", 0, { "a", "b" }, "a" },
        { R"({"selected": 1.5, "options": ["a", "b"]})", 0, { "a", "b" }, "a" },
        { R"({"selected": 1, "options": "a, b"})", 1, {}, "" },
        { R"({"selected": 1, "options": ["a", 2]})", 1, {}, "" },
        { R"({"selected": 1, "source": "aspectRatios"})", 1, ratios, ratios[1] },
        { R"({"selected": 1, "source": "aspectRatios", "options": ["x", "y"]})", 1, { "x", "y" }, "y" },
        { R"({"selected": 1, "source": "aspectRatios", "options": 3})", 1, ratios, ratios[1] },
        { R"({"selected": 1, "source": null, "options": ["a", "b"]})", 1, { "a", "b" }, "b" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto value = decodeJsonText<std::shared_ptr<SelectValue>> (row.text);
        EXPECT_EQ (value->selected().get(), row.selected);
        EXPECT_EQ (value->renderSelected(), row.selected);
        EXPECT_EQ (value->options(), row.options);
        EXPECT_EQ (value->selectedOption(), row.option);
    }
}

TEST (SelectValueCoding, EncodesIndexAndOptionsButNeverTheSource)
{
    const auto decoded = decodeJsonText<std::shared_ptr<SelectValue>> (R"({"selected": 7, "source": "aspectRatios",
                                                                          "options": ["x", "y"]})");
    // The index 7 is written as it stands although there are two options. The source is lost in a
    // round trip, so the labels live on as plain options.
    EXPECT_EQ (toJson (*decoded).dump(), R"({"selected":7,"options":["x","y"]})");
    EXPECT_EQ (toJson (SelectValue (Labels { "a" }, 0)).dump(), R"({"selected":0,"options":["a"]})");
}

TEST (SelectValueCoding, DecodingGivesANewIdentityEachTime)
{
    const auto* text = R"({"selected": 1, "options": ["a", "b"]})";
    const auto first = decodeJsonText<std::shared_ptr<SelectValue>> (text);
    const auto second = decodeJsonText<std::shared_ptr<SelectValue>> (text);
    EXPECT_NE (first->id(), second->id());
    // Equality leaves the identity out, or two decodes of one text could not be equal.
    EXPECT_TRUE (*first == *second);
}

TEST (SelectValueCoding, BrokenSourceFailsButNoObjectPassesUnwrapped)
{
    std::string console;
    // An unknown source name has no fallback: decoding fails even though the options are usable.
    const auto error = decodeFailure<SelectValue> (R"({"source": "colours", "options": ["a"]})", console);
    EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ (error.description(), "Wrong type for Select Value");
    ASSERT_NE (error.underlying(), nullptr);
    EXPECT_EQ (console, "se " + error.underlying()->describe() + "\n");

    const auto notAnObject = decodeFailure<SelectValue> (R"(["a", "b"])", console);
    EXPECT_EQ (notAnObject.kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ (notAnObject.underlying(), nullptr);
    EXPECT_NE (notAnObject.description(), "Wrong type for Select Value");
    EXPECT_EQ (console, "");
}

//==============================================================================
TEST (TextValue, EqualityGoesByTheText)
{
    TextValue first;
    TextValue second;
    first.setValue ("hello");
    second.setValue ("hello");
    EXPECT_NE (first.id(), second.id());
    EXPECT_TRUE (first == second);
    second.setValue ("hello!");
    EXPECT_FALSE (first == second);
}

TEST (TextValue, EditorEditPublishesTheTextThenTheObjectChange)
{
    TextValue value;
    std::vector<std::string> seen;
    // Both callbacks add to one list, which therefore shows the order between them. Subscribing
    // does not report the current text, or an entry for it would come first.
    const auto textChange = value.value().subscribe ([&] (const std::string& text) { seen.push_back ("text " + text); });
    const auto objectChange = value.objectChanged().connect ([&] { seen.push_back ("object"); });

    value.editValue ("abc");
    EXPECT_EQ (seen, (std::vector<std::string> { "text abc", "object" }));
}

TEST (TextValueCoding, EncodesTextThenIdentity)
{
    const auto value = decodeJsonText<std::shared_ptr<TextValue>> (
        R"({"value": "Hello", "id": "6f1c2d3e-0000-4abc-8def-0123456789ab"})");
    // The identity is parsed and written anew, so lower-case digits come back in upper case.
    EXPECT_EQ (toJson (*value).dump(), R"({"value":"Hello","id":"6F1C2D3E-0000-4ABC-8DEF-0123456789AB"})");
}

TEST (TextValueCoding, MissingIdentityIsNewAndAnythingElseMissingFails)
{
    const auto first = decodeJsonText<std::shared_ptr<TextValue>> (R"({"value": "Hello"})");
    const auto second = decodeJsonText<std::shared_ptr<TextValue>> (R"({"value": "Hello"})");
    EXPECT_EQ (first->value().get(), "Hello");
    EXPECT_FALSE (first->id().isNil());
    EXPECT_NE (first->id(), second->id());

    // An identity that is present but unusable is an error; it is not replaced by a new one as a
    // missing identity is.
    const char* failing[] = {
        R"({"id": "6F1C2D3E-0000-4ABC-8DEF-0123456789AB"})",
        R"({"value": 3})",
        R"({"value": "Hello", "id": "not a uuid"})",
        R"({"value": "Hello", "id": 12})",
    };
    for (const auto* text : failing)
    {
        SCOPED_TRACE (text);
        std::string console;
        const auto error = decodeFailure<TextValue> (text, console);
        EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ (error.description(), "Wrong type for Text");
        ASSERT_NE (error.underlying(), nullptr);
        EXPECT_EQ (console, "Errror " + error.underlying()->describe() + "\n");
    }

    std::string console;
    const auto notAnObject = decodeFailure<TextValue> (R"("Hello")", console);
    EXPECT_EQ (notAnObject.underlying(), nullptr);
    EXPECT_NE (notAnObject.description(), "Wrong type for Text");
    EXPECT_EQ (console, "");
}

} // namespace
} // namespace qv::test
