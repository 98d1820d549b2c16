/*
 * Checks a drop-down menu's shortened title, the popup it builds, the actions its items run and
 * the width its button paints. shortenedTitle is tested alone, as a function from string to
 * string; the other tests build a DropDownMenu from a caption, a selection, a growing flag and the
 * Fixture's two items. Those items' actions append to the Fixture's own list, so the Fixture must
 * outlive the menu. A new selection changes the title, and the ideal width follows from the title.
 */
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/Theme.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

TEST (DropDownMenuTitle, CutsAfterEighteenUserPerceivedCharacters)
{
    // Spelled out as UTF-8 bytes because the limit counts what a reader sees, not bytes or code
    // points: this is one character in 3 bytes, and the family below is one character in 18.
    const std::string eAcute = "e\xCC\x81";                                         // e + combining acute
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // man ZWJ woman ZWJ girl
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";                     // regional indicators F R
    const std::string thumbTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";                // thumbs up, medium skin tone
    // Puts whatever follows in the eighteenth place, right at the cut, where a split inside a
    // sequence would show.
    const std::string seventeen (17, 'a');
    auto repeated = [] (const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };

    struct Case
    {
        const char* what;
        std::string selection;
        std::string expected;
    };
    // Eighteen characters pass unchanged; a nineteenth brings the cut, and the dots are added to
    // the 18 rather than counted among them. Spaces at the ends go before the count, so the padded
    // 18 letters stay whole, while "abc defghijklmnopqr" has 19 with its inner space and loses the
    // r. Line breaks at the ends are not trimmed.
    const Case cases[] = {
        { "empty", "", "" },
        { "short", "Add", "Add" },
        { "exactly 18", "abcdefghijklmnopqr", "abcdefghijklmnopqr" },
        { "19 cut", "abcdefghijklmnopqrs", "abcdefghijklmnopqr..." },
        { "spaces trimmed before counting", "  abcdefghijklmnopqr\t ", "abcdefghijklmnopqr" },
        { "inner spaces count", "abc defghijklmnopqr", "abc defghijklmnopq..." },
        { "unicode spaces trimmed", "\xC2\xA0\xE2\x80\x83Mix\xE3\x80\x80", "Mix" },
        { "only spaces", " \t \xC2\xA0 ", "" },
        { "line breaks kept", "\nLine\n", "\nLine\n" },
        { "combining accents count once", repeated (eAcute, 18), repeated (eAcute, 18) },
        { "combining accent kept whole at the cut", repeated (eAcute, 19), repeated (eAcute, 18) + "..." },
        { "ZWJ family kept whole", seventeen + family + "b", seventeen + family + "..." },
        { "flag kept whole", seventeen + flag + flag, seventeen + flag + "..." },
        { "skin tone kept whole", seventeen + thumbTone + "x", seventeen + thumbTone + "..." },
        { "18 emoji unchanged", repeated (family, 18), repeated (family, 18) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DropDownMenu::shortenedTitle (c.selection), c.expected) << c.what;
}

struct Fixture
{
    std::vector<std::string> chosen;

    std::vector<DropDownMenu::Item> items()
    {
        return {
            { "Normal", [this] { chosen.push_back ("Normal"); }, true },
            { "Add", [this] { chosen.push_back ("Add"); }, false },
        };
    }
};

TEST (DropDownMenu, ChoosingAnItemRunsItsAction)
{
    Fixture f;
    DropDownMenu menu ("Blend", "Normal", false, f.items());
    // choose takes an index from 0 into the items, not the popup's item id, which is one higher.
    menu.choose (1);
    menu.choose (0);
    menu.choose (2); // past the end: nothing
    EXPECT_EQ (f.chosen, (std::vector<std::string> { "Add", "Normal" }));
}

TEST (DropDownMenu, MenuStartsWithTheDisabledUpperCaseCaption)
{
    Fixture f;
    DropDownMenu menu ("Blend mode", "Normal", false, f.items());
    // Built without being shown, so the entries can be read without a window or a click.
    const auto popup = menu.buildMenu();

    struct Seen
    {
        juce::String text;
        int id;
        bool enabled;
        bool ticked;
    };
    std::vector<Seen> seen;
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
    {
        const auto& item = it.getItem();
        seen.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });
    }
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[0].text, "BLEND MODE");
    EXPECT_FALSE (seen[0].enabled);
    EXPECT_EQ (seen[1].text, "Normal");
    // Ids start at 1, so the item at index i has id i + 1. That leaves 0 free, which JUCE returns
    // when a popup is dismissed without a choice.
    EXPECT_EQ (seen[1].id, 1);
    EXPECT_TRUE (seen[1].ticked);
    EXPECT_EQ (seen[2].text, "Add");
    EXPECT_EQ (seen[2].id, 2);
    EXPECT_TRUE (seen[2].enabled);
}

TEST (DropDownMenu, NewSelectionUpdatesTheTitleAtOnce)
{
    Fixture f;
    DropDownMenu menu ("Blend", "  Normal  ", false, f.items());
    EXPECT_EQ (menu.title(), "Normal");
    menu.setSelection ("A very long blend mode name");
    // The eighteenth character is the space after "blend", and it stays before the dots: trimming
    // happens before the cut, not after it.
    EXPECT_EQ (menu.title(), "A very long blend ...");
    // Setting the same selection again must leave the title as it was.
    menu.setSelection ("A very long blend mode name");
    EXPECT_EQ (menu.title(), "A very long blend ...");
    menu.setSelection ("   ");
    EXPECT_EQ (menu.title(), "");
}

// Paints the menu button over a white page so its black background shows.
juce::Image paintOverWhite (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    // Draws the component with its children straight into the image, so no window is needed; true
    // makes it ignore the component's own alpha.
    c.paintEntireComponent (g, true);
    return image;
}

TEST (DropDownMenu, OnlyAGrowingButtonStretches)
{
    Fixture f;
    for (const bool growing : { false, true })
    {
        DropDownMenu menu ("Blend", "Add", growing, f.items());
        const auto ideal = menu.getIdealWidth();
        EXPECT_EQ (menu.getHeight(), DropDownMenu::height);
        // Gives the menu 60 pixels more than it asks for. The probe at ideal + 30 lies in the
        // middle of that spare width: a growing button has painted it black, the other leaves the
        // page white.
        menu.setSize (ideal + 60, DropDownMenu::height);
        const auto image = paintOverWhite (menu);

        // The leading padding stays clear; the button is black.
        EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (7, 2), juce::Colours::black);
        const auto beyondText = image.getPixelAt (ideal + 30, 10);
        EXPECT_EQ (beyondText, growing ? juce::Colours::black : juce::Colours::white);
    }
}

TEST (DropDownMenu, IdealWidthFollowsTheShownTitle)
{
    Fixture f;
    DropDownMenu menu ("Blend", "ab", false, f.items());
    const auto narrow = menu.getIdealWidth();
    menu.setSelection ("a much longer name for the choice");
    EXPECT_GT (menu.getIdealWidth(), narrow);
    // The cut keeps the width bounded whatever the selection's length.
    const auto cut = menu.getIdealWidth();
    // Both selections begin with the same 18 characters, "a much longer name", so they show the
    // same title and need the same width.
    menu.setSelection ("a much longer name for the choice and more");
    EXPECT_EQ (menu.getIdealWidth(), cut);
}

} // namespace
} // namespace qv
