/*
 * Checks the menus for the clock's source and rate, each bound to a Published value. The source
 * test chooses an entry and reads the value and the title back. The rate test goes through the
 * keys instead: it builds a key press, offers it to the picker's shortcuts and reads the bound
 * rate. Titles are compared literally, so changed wording must be changed here too.
 */
#include "platform/dispatch/Published.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/panels/TimeMultiplierPicker.h"
#include "ui/panels/TimeSourcePickerView.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

TEST (ClockPickers, SourcePickerListsTheSixSourcesAndSetsTheBoundOne)
{
    Published<TimeSource> source { TimeSource::time };
    TimeSourcePickerView picker (bindPublished (source));
    auto& menu = picker.menu();
    EXPECT_EQ (menu.label(), "Source");
    std::vector<std::string> titles;
    for (const auto& item : menu.items())
        titles.push_back (item.title);
    EXPECT_EQ (titles, (std::vector<std::string> { "Time", "Audio Low", "Audio High", "Audio Low (Static)", "Audio High (Static)",
                                                   "Time - Constant" }));
    // The index counts from zero, so this is the sixth and last entry.
    menu.choose (5);
    EXPECT_EQ (source.get(), TimeSource::timeConstant);
    EXPECT_EQ (menu.title(), "Time - Constant");
}

TEST (ClockPickers, RatePickerOffersEveryRateButNoneWithItsKeyCommand)
{
    // Chosen because the menu has no entry for it, which brings up the fallback title.
    Published<TimeMultiplier> rate { TimeMultiplier::skip1 };
    TimeMultiplierPicker picker (bindPublished (rate));
    auto& menu = picker.menu();
    EXPECT_EQ (menu.label(), "Time");
    EXPECT_EQ (menu.title(), "N/A") << "a rate it does not offer still shows";
    ASSERT_EQ (menu.items().size(), 13u);
    // Each label padded to its column, a blank, the Control and Shift signs and the key.
    const std::string controlShift = "\xe2\x8c\x83\xe2\x87\xa7";
    // The padding differs per label: 7 characters and 5 blanks put the signs after 12 places here,
    // while 3 and 13 make 16 for "1/4".
    EXPECT_EQ (menu.items()[0].title, "64 Bars" + std::string (5, ' ') + controlShift + "1");
    EXPECT_EQ (menu.items()[9].title, "1/4" + std::string (13, ' ') + controlShift + "0");

    struct Case
    {
        juce::juce_wchar key;
        TimeMultiplier rate;
    };
    // Each row differs from the rate before it, so a key that did nothing would fail. The last row
    // leaves x1, which the final check relies on.
    const Case cases[] = { { '9', TimeMultiplier::x3 }, { '0', TimeMultiplier::x256 }, { 'q', TimeMultiplier::x512 },
                           { 'w', TimeMultiplier::x1024 }, { 'e', TimeMultiplier::x2048 }, { '1', TimeMultiplier::x1 } };
    const auto press = [&picker] (juce::juce_wchar key)
    {
        // Letters are passed in upper case, and digits come through unchanged.
        const juce::KeyPress pressed (static_cast<int> (juce::CharacterFunctions::toUpperCase (key)),
                                      juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier), 0);
        bool used = false;
        // The call stands before the "or", so every shortcut gets the key even after one has used
        // it.
        for (const auto& shortcut : picker.shortcuts())
            used = shortcut->handleKey (pressed) || used;
        return used;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (1, static_cast<char> (c.key)));
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ (rate.get(), c.rate);
    }
    // An unclaimed key must be reported as unused and leave the rate alone.
    EXPECT_FALSE (press ('p')) << "no rate answers Ctrl+Shift+P";
    EXPECT_EQ (rate.get(), TimeMultiplier::x1);
}

} // namespace
} // namespace qv
