// The track menu and its settings, headless against a real project: the rows the override
// switches show, the pickers' entries and what a choice stores, and deleting the track.
#include "TrackEditTestSupport.h"

#include "ui/controls/ButtonImageText.h"
#include "ui/controls/StyledButton.h"
#include "ui/project/EditTrackChainSettingsView.h"
#include "ui/project/ModalSheet.h"
#include "ui/project/TrackSettingsView.h"
#include "values/RenderSize.h"

#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Runs before main, so the JUCE environment is registered by the time GoogleTest sets up for the
// first test. GoogleTest owns the object from then on, so the pointer must not be deleted.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Turns the rows on show into labels, in their order on screen, so that a test can compare the
// whole list at once. A toggle or a button gives its own text; the two pickers are recognised by
// address and given fixed names. A row of another kind adds nothing to the list.
std::vector<std::string> texts (TrackSettingsView& settings)
{
    std::vector<std::string> shown;
    for (auto* row : settings.shownRows())
    {
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (row))
            shown.push_back (toggle->getButtonText().toStdString());
        else if (row == &settings.sizePicker())
            shown.push_back ("Size");
        else if (row == &settings.aspectPicker())
            shown.push_back ("Aspect");
        else if (auto* button = dynamic_cast<ButtonImageText*> (row))
            shown.push_back (button->text());
    }
    return shown;
}

// Each step flips a switch, lets the messages run and reads the rows anew, since the list depends
// on both overrides together.
TEST (TrackSettings, TheSwitchesBringTheirPickers)
{
    EditedProject edited ({ { "a" } });
    const auto track = edited.track (0);
    TrackSettingsView settings (track, {});
    // With the size override off, the Custom Aspect switch is missing too, not just the two
    // pickers.
    EXPECT_EQ (texts (settings), (std::vector<std::string> { "Custom Size", "Background Render", "Delete Track" }));

    settings.customSize().setToggleState (true, juce::sendNotification);
    EditedProject::settle();
    EXPECT_TRUE (track->overrideRendering().get());
    // The aspect switch appears with the size picker, but its own picker waits until that switch
    // is on.
    EXPECT_EQ (texts (settings), (std::vector<std::string> { "Custom Size", "Size", "Custom Aspect", "Background Render", "Delete Track" }));

    settings.customAspect().setToggleState (true, juce::sendNotification);
    EditedProject::settle();
    EXPECT_EQ (texts (settings),
               (std::vector<std::string> { "Custom Size", "Size", "Custom Aspect", "Aspect", "Background Render", "Delete Track" }));

    // Off again: the pickers go, what was chosen stays.
    settings.sizePicker().setSelectedItemIndex (7, juce::sendNotificationSync);
    // Only the size switch goes off. The aspect switch is still on at this point, yet its row and
    // its picker leave with the size picker.
    settings.customSize().setToggleState (false, juce::sendNotification);
    EditedProject::settle();
    EXPECT_EQ (texts (settings), (std::vector<std::string> { "Custom Size", "Background Render", "Delete Track" }));
    // Hiding a row must not clear what it stands for: the aspect override stays set, and the size
    // chosen at index 7 stays stored.
    EXPECT_TRUE (track->overrideAspectRatio().get());
    EXPECT_EQ (track->overrideRenderSize().get().renderSize, RenderSize::Size::p1920x1080);

    // There is no settle() before the check, so the switch has to store its value before
    // setToggleState returns.
    settings.backgroundRender().setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (track->backgroundRender().get());
}

TEST (TrackSettings, ThePickersListEveryPresetAndStoreTheWholeSize)
{
    EditedProject edited ({ { "a" } });
    const auto track = edited.track (0);
    // Both overrides are set on the track before the view is built, so the view has to pick them
    // up from the track and not from a click on its switches.
    track->setOverrideRendering (true);
    track->setOverrideAspectRatio (true);
    TrackSettingsView settings (track, {});

    // The counts are asserted, not just expected, because the lines below address entries by
    // index, up to 8 for the sizes.
    ASSERT_EQ (settings.sizePicker().getNumItems(), 9);
    ASSERT_EQ (settings.aspectPicker().getNumItems(), 8);
    EXPECT_EQ (settings.sizePicker().getItemText (0), "80 x 45");
    // The smallest size is written with plain spaces and a small x, this one with thin spaces
    // (U+2009) and a capital X. The escape takes exactly four hex digits, so the 2160 after it
    // stays text. fromUTF8 is needed because a juce::String built from a plain literal expects
    // ASCII.
    EXPECT_EQ (settings.sizePicker().getItemText (8), juce::String::fromUTF8 ("3840\u2009X\u20092160"));
    EXPECT_EQ (settings.aspectPicker().getItemText (3), "9:16");

    settings.sizePicker().setSelectedItemIndex (7, juce::sendNotificationSync);
    // The size picker replaces only the preset; the aspect in the stored value is still 1:1.
    EXPECT_EQ (track->overrideRenderSize().get(), RenderSize (RenderSize::Size::p1920x1080, RenderSize::AspectRatio::r1x1));
    // Index 3 is the 9:16 entry checked above. The choice has to keep the 1920 x 1080 preset
    // picked before it and change only the aspect, which makes the result taller than wide.
    settings.aspectPicker().setSelectedItemIndex (3, juce::sendNotificationSync);
    const auto size = track->overrideRenderSize().get();
    EXPECT_EQ (size, RenderSize (RenderSize::Size::p1920x1080, RenderSize::AspectRatio::r9x16));
    EXPECT_LT (size.width, size.height) << "the pixel size was worked out again";
}

// A project of three tracks, the menu of the second one in a window-sized parent.
class TrackDeleteTest : public ::testing::Test
{
protected:
    // The menu belongs to the middle track, the one with three chains. That track is also made
    // current and the mask editor opened, so a deletion has both a current track and a bottom pane
    // to put right.
    TrackDeleteTest()
    {
        window.setSize (800, 600);
        menu = std::make_unique<EditTrackChainSettingsView> (edited.track (1), edited.environment());
        window.addAndMakeVisible (*menu);
        edited.appState->setBottomPane (AppState::BottomPane::maskEditor);
        edited.appState->setCurrentTrack (edited.track (1));
    }

    // Members are destroyed from the last to the first: the menu goes before its parent window,
    // and both go before the project they work on.
    EditedProject edited { { { "a", "b" }, { "c", "d", "e" }, {} } };
    juce::Component window;
    std::unique_ptr<EditTrackChainSettingsView> menu;
};

// Takes the whole way by clicks: the menu opens its settings, and their delete button opens the
// confirmation. A triggered click is only posted, so settle() has to follow each one before its
// result is looked up.
TEST_F (TrackDeleteTest, TheConfirmationNamesTheChainsThatGo)
{
    EXPECT_EQ (EditTrackChainSettingsView::deleteMessage (0), "Removing Track with 0 chains.");
    // The wording has no singular: one chain is still counted as "1 chains".
    EXPECT_EQ (EditTrackChainSettingsView::deleteMessage (1), "Removing Track with 1 chains.");

    menu->triggerClick();
    EditedProject::settle();
    ASSERT_NE (menu->settings(), nullptr);
    menu->settings()->deleteButton().triggerClick();
    EditedProject::settle();
    auto* confirmation = menu->deleteConfirmation();
    ASSERT_NE (confirmation, nullptr);
    EXPECT_TRUE (menu->isMenuOpen()) << "the menu stays open under the confirmation";
    // The first label found inside the confirmation is its message; the 3 counts the chains c, d
    // and e.
    const auto lines = findAll<juce::Label> (*confirmation);
    ASSERT_FALSE (lines.empty());
    EXPECT_EQ (lines.front()->getText(), "Removing Track with 3 chains.");
}

TEST_F (TrackDeleteTest, ReturnDeletesTheTrackAndCancelLeavesIt)
{
    menu->setMenuOpen (true);
    menu->showDelete();
    // The first button is Cancel. The confirmation is fetched with no settle() in between, so
    // showDelete() has to create it before it returns.
    menu->deleteConfirmation()->buttons()[0]->triggerClick();
    EditedProject::settle();
    EXPECT_EQ (menu->deleteConfirmation(), nullptr);
    EXPECT_FALSE (menu->isMenuOpen()) << "Cancel closes the menu too";
    EXPECT_EQ (edited.project->tracks().get().size(), 3u);

    menu->setMenuOpen (true);
    menu->showDelete();
    // Both tracks are fetched before the deletion because the indices shift afterwards: track (1)
    // is then the one that used to be third.
    const auto removed = edited.track (1);
    const auto first = edited.track (0);
    // The key goes straight to the confirmation, without needing keyboard focus; true means the
    // key was used.
    ASSERT_TRUE (menu->deleteConfirmation()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EditedProject::settle();
    ASSERT_EQ (edited.project->tracks().get().size(), 2u);
    EXPECT_NE (edited.track (0), removed);
    EXPECT_NE (edited.track (1), removed);
    // With the middle track gone, the one before it becomes current and the bottom pane returns
    // from the mask editor to main.
    EXPECT_EQ (edited.appState->currentTrack().get(), first);
    EXPECT_EQ (edited.appState->bottomPane().get(), std::optional (AppState::BottomPane::main));
    EXPECT_FALSE (menu->isMenuOpen());
}

TEST (TrackDelete, DeletingTheFirstTrackMakesTheNextOneCurrent)
{
    EditedProject edited ({ { "a" }, { "b" } });
    juce::Component window;
    window.setSize (400, 300);
    EditTrackChainSettingsView menu (edited.track (0), edited.environment());
    window.addAndMakeVisible (menu);
    // Fetched while it is still at index 1; after the deletion it is the only track, at index 0.
    const auto second = edited.track (1);
    menu.showDelete();
    // Deletes directly, with the confirmation open but not answered. No track comes before the
    // deleted one, so the next has to become current.
    menu.deleteTrack();
    EditedProject::settle();
    ASSERT_EQ (edited.project->tracks().get().size(), 1u);
    EXPECT_EQ (edited.appState->currentTrack().get(), second) << "never a track that is gone";
}

} // namespace
} // namespace qv::test
