/*
 * Drives a ComboBox bound to an owner's Published string and checks which way the text travels.
 * Each test sets an OwnedText, then hands the box a list of suggestions and the owner's binding.
 * That binding counts its writes, so a test can tell showing from writing back: new items and
 * outside changes must leave the count at 0, while a pick or finished typing raises it by one.
 */
#include "ui/controls/ComboBox.h"
#include "platform/dispatch/Published.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// Registered during static initialisation, before main runs the tests; googletest takes ownership
// and deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// An owner's text with a count of the writes that reach it.
struct OwnedText
{
    Published<std::string> text;
    int writes = 0;

    Binding<std::string> binding()
    {
        auto bound = bindPublished (text);
        // Only writes through the binding are counted, so a test's own text.set leaves writes at
        // 0. The lambda holds this, so the owner must outlive the box.
        bound.set = [this] (std::string value) { ++writes; text.set (std::move (value)); };
        return bound;
    }
};

TEST (ComboBox, ShowsTheOwnersTextAndSelectsTheEqualSuggestion)
{
    struct Case
    {
        std::string text;
        int selected;
    };
    const Case cases[] = { { "Helvetica", 1 }, { "Comic", -1 }, { "", -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        OwnedText owner;
        owner.text.set (c.text);
        ComboBox box ({ "Arial", "Helvetica", "Menlo" }, owner.binding());
        EXPECT_EQ (box.fieldText().toStdString(), c.text);
        EXPECT_EQ (box.selectedIndex(), c.selected);
        EXPECT_EQ (owner.writes, 0);
    }
}

TEST (ComboBox, NewItemsOrAnOutsideChangeShowWithoutWritingBack)
{
    OwnedText owner;
    owner.text.set ("Menlo");
    ComboBox box ({ "Arial" }, owner.binding());
    EXPECT_EQ (box.selectedIndex(), -1);
    // The text stays "Menlo"; the longer list alone turns the index from -1 into 1.
    box.update ({ "Arial", "Menlo" }, owner.binding());
    EXPECT_EQ (box.selectedIndex(), 1);
    owner.text.set ("Arial");
    EXPECT_EQ (box.fieldText(), "Arial");
    EXPECT_EQ (box.selectedIndex(), 0);
    EXPECT_EQ (owner.writes, 0);
}

TEST (ComboBox, ChoosingWritesAtOnceAndTypingWhenTheEditEnds)
{
    OwnedText owner;
    owner.text.set ("Arial");
    ComboBox box ({ "Arial", "Helvetica" }, owner.binding());

    // The list as the person picks from it.
    box.field().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (owner.text.get(), "Helvetica");
    EXPECT_EQ (owner.writes, 1);

    // Text the person typed and finished with Return.
    box.field().setText ("Futura", juce::sendNotificationSync);
    EXPECT_EQ (owner.text.get(), "Futura");
    EXPECT_EQ (box.selectedIndex(), -1);
    EXPECT_EQ (owner.writes, 2);

    // An index outside the list is no choice.
    box.selectionDidChange (7);
    EXPECT_EQ (owner.writes, 2);
}

} // namespace
} // namespace qv
