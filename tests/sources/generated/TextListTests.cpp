// The text items and their list: selection edits, the owner's label, the automatic step, and the
// records of items, lists and text sources.

#include "sources/generated/TextRenderer.h"
#include "sources/generated/TextSelectValue.h"
#include "sources/generated/TextValueWrapper.h"

#include "platform/coding/JsonCoder.h"
#include "render/passes/ISFLayerTransform.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::test {

namespace {

// Takes the texts by value so that it can move each one into its item. No texts give an empty
// list, which the step on an empty list needs.
TextSelectValue::Items itemsOf (std::vector<std::string> texts)
{
    TextSelectValue::Items items;
    for (auto& text : texts)
        items.push_back (std::make_shared<TextValueWrapper> (std::move (text)));
    return items;
}

// Keeps each label in the order it came, not just the last one, so a test can also prove that no
// call was made.
struct Owner final : TextSelectValueDelegate
{
    void setLabel (const std::string& label) override { labels.push_back (label); }
    std::vector<std::string> labels;
};

// Reads the texts on the main side. The render side has its own copy, threadText, which is checked
// separately.
std::vector<std::string> textsOf (const TextSelectValue& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list.sources().get())
        texts.push_back (item->text().get());
    return texts;
}

} // namespace

// In these cases removing index i selects i - 1, or 0 for the first, whichever item was selected
// before. Items are matched by identity and not by text: a new item "a" is not the list's own "a"
// at index 0, so selecting it leaves the selection at 1.
TEST (TextList, EditsMoveTheSelectionAsTheListChanges)
{
    const struct
    {
        const char* what;
        std::vector<std::string> texts;
        int selected;
        std::function<void (TextSelectValue&)> edit;
        int expectedSelected;
        const char* expectedCurrent; // null: no current item
    } cases[] = {
        { "adding to three selects the new fourth", { "a", "b", "c" }, 0,
          [] (TextSelectValue& l) { l.add (std::make_shared<TextValueWrapper> ("d")); }, 3, "d" },
        { "removing the first selects the first", { "a", "b", "c" }, 2, [] (TextSelectValue& l) { l.remove (0); }, 0, "b" },
        { "removing the third selects the second", { "a", "b", "c" }, 0, [] (TextSelectValue& l) { l.remove (2); }, 1, "b" },
        { "removing the only item leaves none", { "a" }, 0, [] (TextSelectValue& l) { l.remove (0); }, 0, nullptr },
        { "the step from the last wraps to the first", { "a", "b", "c" }, 2, [] (TextSelectValue& l) { l.autoPlayNext(); }, 0, "a" },
        { "the step on an empty list does nothing", {}, 0, [] (TextSelectValue& l) { l.autoPlayNext(); }, 0, nullptr },
        { "selecting an item of another list does nothing", { "a", "b" }, 1,
          [] (TextSelectValue& l) { l.select (TextValueWrapper ("a")); }, 1, "b" },
        { "an index past the end leaves no item", { "a", "b" }, 0, [] (TextSelectValue& l) { l.setSelected (5); }, 5, nullptr },
    };

    for (const auto& each : cases)
    {
        const auto list = TextSelectValue::create (itemsOf (each.texts));
        // The selection is set before the edit, so that a result of 0 after removing the first or
        // after the wrap is a real move from 2.
        list->setSelected (each.selected);
        each.edit (*list);
        // An index past the end is stored as given and not clamped: 5 stays 5 in a list of two,
        // and it is the current item that becomes null.
        EXPECT_EQ (list->selected().get(), each.expectedSelected) << each.what;
        const auto current = list->currentSource();
        // Compares only whether both exist, as the expected text may be null. Stopping here on a
        // mismatch keeps the text comparison below from using a null pointer.
        ASSERT_EQ (current != nullptr, each.expectedCurrent != nullptr) << each.what;
        if (current != nullptr)
        {
            EXPECT_EQ (current->text().get(), each.expectedCurrent) << each.what;
        }
        // The render side sees the same item.
        EXPECT_EQ (list->threadCurrentSource(), current) << each.what;
    }
}

TEST (TextList, SelectingAnItemOfTheListSelectsItAndTellsTheOwner)
{
    const auto owner = std::make_shared<Owner>();
    const auto list = TextSelectValue::create (itemsOf ({ "one", "two", "three" }));
    list->setDelegate (owner);
    EXPECT_TRUE (owner->labels.empty()) << "the owner is not told at creation";

    // The item comes from the list itself, so it is found, at index 2, and its text goes to the
    // owner as the label.
    list->select (*list->sources().get()[2]);
    EXPECT_EQ (list->selected().get(), 2);
    // The index moves to 7, but without an item there is no text to hand on. A call with an empty
    // label would show up as a second entry.
    list->setSelected (7);
    EXPECT_EQ (owner->labels, (std::vector<std::string> { "three" })) << "no item at 7: the label stays";
}

TEST (TextList, RecordReadsBackWithTheTextsSelectionAndPlayerButNewIds)
{
    const auto list = TextSelectValue::create (itemsOf ({ "first", "second" }));
    // Selects the second item, so that a reader that ignored the stored selection and fell back to
    // the first would be noticed.
    list->setSelected (1);
    list->autoplay().setPlayback (AutoPlayer::Playback::fourBars);

    const auto record = toJson (*list);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "sources", "selected", "autoplay" }));
    // An item is stored as its text alone. Its id is left out, which is why the items get new ones
    // on reading.
    EXPECT_EQ (record["sources"][0], Json::parse (R"({"text": "first"})"));

    const auto read = fromJson<std::shared_ptr<TextSelectValue>> (record);
    EXPECT_EQ (textsOf (*read), (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ (read->selected().get(), 1);
    EXPECT_EQ (read->autoplay().playback(), AutoPlayer::Playback::fourBars);
    EXPECT_NE (read->id(), list->id());
    EXPECT_NE (read->sources().get()[0]->id(), list->sources().get()[0]->id());
    // The render side's copy must be there as soon as the record is read: no render queue is
    // drained before this line.
    EXPECT_EQ (read->sources().get()[1]->threadText(), "second");
    settle();
}

TEST (TextList, RecordsThatLackAKeyFailToRead)
{
    // A misspelt key counts as a missing one, and in the next line a number under the right key is
    // refused rather than turned into text.
    EXPECT_THROW (fromJson<std::shared_ptr<TextValueWrapper>> (Json::parse (R"({"txt": "a"})")), DecodingError);
    EXPECT_THROW (fromJson<std::shared_ptr<TextValueWrapper>> (Json::parse (R"({"text": 3})")), DecodingError);
    for (const char* key : { "sources", "selected", "autoplay" })
    {
        // A new record for each pass, so that the keys erased earlier are back and only one is
        // missing.
        auto record = toJson (*TextSelectValue::create (itemsOf ({ "a" })));
        record.erase (key);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW (fromJson<std::shared_ptr<TextSelectValue>> (record), DecodingError) << key;
        EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Text List Decode Error"), std::string::npos) << key;
    }
}

TEST (TextSourceRecord, WritesItsFourKeysAndReadsBackWithANewId)
{
    const auto source = TextRenderer::create();
    // A new source already holds one item, "Quorvela". Adding a second selects it, and the list
    // then hands its text to the source as the label.
    source->textValue().add (std::make_shared<TextValueWrapper> ("Second line"));
    source->setFontName ("DejaVu Sans");

    const auto record = toJson (*source);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "text", "font_name", "text_value", "layer_transform" }));
    // The stored text is the label of the selected item, so it follows the selection and is not a
    // text of its own.
    EXPECT_EQ (record["text"], "Second line");
    EXPECT_EQ (record["font_name"], "DejaVu Sans");

    const auto read = fromJson<std::shared_ptr<TextRenderer>> (record);
    EXPECT_EQ (read->text(), "Second line");
    EXPECT_EQ (read->fontName().get(), "DejaVu Sans");
    EXPECT_EQ (textsOf (read->textValue()), (std::vector<std::string> { "Quorvela", "Second line" }));
    EXPECT_EQ (read->textValue().selected().get(), 1);
    // Has to come before the selection changes below, because that changes the label and with it
    // the record.
    EXPECT_EQ (toJson (*read), record);
    EXPECT_NE (read->id(), source->id());

    // The list writes the label of the source it now belongs to.
    read->textValue().setSelected (0);
    // Works only if decoding made the new source the owner of the list it read; otherwise the text
    // would stay at "Second line".
    EXPECT_EQ (read->text(), "Quorvela");
    // The font reaches the render side one render-queue hop later.
    drainRenderQueue();
    EXPECT_EQ (onRenderQueue ([&] { return read->threadFontName(); }), "DejaVu Sans");
}

TEST (TextSourceRecord, MissingOptionalKeysFallBackAndMissingRequiredOnesFail)
{
    auto record = toJson (*TextRenderer::create());
    // The list in the record still holds "Quorvela". The different text shows where the single
    // item of the fallback list comes from.
    record["text"] = "Stored";

    auto withoutList = record;
    withoutList.erase ("text_value");
    auto unreadableList = record;
    // A value of the wrong type is treated like a missing key: the source still reads, with one
    // item made from its text.
    unreadableList["text_value"] = "not a list";
    for (const auto& each : { withoutList, unreadableList })
    {
        const auto read = fromJson<std::shared_ptr<TextRenderer>> (each);
        EXPECT_EQ (textsOf (read->textValue()), (std::vector<std::string> { "Stored" }));
        EXPECT_EQ (read->textValue().selected().get(), 0);
    }

    auto withoutTransform = record;
    withoutTransform.erase ("layer_transform");
    const auto fresh = fromJson<std::shared_ptr<TextRenderer>> (withoutTransform);
    // A record without a transform still gives the source one, so code that draws it need not
    // handle its absence.
    ASSERT_NE (fresh->layerTransform(), nullptr);
    EXPECT_EQ (fresh->layerTransform()->wrapper()->name(), "Transform");

    for (const char* key : { "text", "font_name" })
    {
        auto broken = record;
        broken.erase (key);
        ::testing::internal::CaptureStderr();
        // Caught by hand because the description is checked too, which EXPECT_THROW does not
        // allow. The ADD_FAILURE takes over its other half and reports a read that succeeds.
        try
        {
            fromJson<std::shared_ptr<TextRenderer>> (broken);
            ADD_FAILURE() << "read without " << key;
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.description(), "Wrong type for TextContent") << key;
        }
        // rfind from position 0 can match only at the very start, so this asks whether the output
        // begins with the prefix, not whether it contains it.
        EXPECT_EQ (::testing::internal::GetCapturedStderr().rfind ("Errror ", 0), 0u) << key;
    }
    settle();
}

} // namespace qv::test
