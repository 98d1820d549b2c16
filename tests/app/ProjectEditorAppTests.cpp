// The project editor in the running instance: the editor shows the open project's tracks and its
// render view, its faders move the host's, the host's track parameters move the tracks with or
// without an editor, and the bar's close asks about unsaved work. Run under a display (xvfb-run
// when there is none).
#include "ProjectEditorAppSupport.h"

#include "project/Chain.h"
#include "project/Track.h"
#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/controls/Theme.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackFaderView.h"
#include "ui/project/TrackListView.h"
#include "ui/project/TrackOverviewView.h"
#include "ui/renderview/RenderViewComponent.h"
#include "ui/root/QuorvelaRootView.h"
#include "ui/screens/WindowManager.h"
#include "values/FloatValue.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

TEST_F (ProjectEditorApp, EditorShowsTheProjectsTracksAroundItsRenderView)
{
    const auto project = openExample();
    auto& root = showEditor();
    auto* screen = root.projectView();
    ASSERT_NE (screen, nullptr);
    ASSERT_NE (screen->trackList(), nullptr);
    const auto cards = screen->trackList()->cards();
    ASSERT_EQ (cards.size(), 2u);
    // Cards must follow the project's track order, and each must hold the very same track object,
    // not an equal one.
    for (std::size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ (cards[i]->track(), project->tracks().get()[i]);
    EXPECT_TRUE (cards[0]->isCurrent()) << "the first track is current on opening";
    ASSERT_NE (root.renderView(), nullptr);
    EXPECT_EQ (screen->renderArea(), root.renderView());
    EXPECT_TRUE (root.renderView()->isShowing());

    // The render view draws the project.
    std::optional<juce::Image> frame;
    // The image arrives through a callback on a later frame, so the loop has to run until the
    // optional is filled.
    root.renderView()->readBackNextFrame ([&frame] (juce::Image image) { frame = std::move (image); });
    ASSERT_TRUE (runUntil ([&] { return frame.has_value(); }));
    EXPECT_GT (frame->getWidth(), 0);

    // The window's picture: the bar across the top, the track list at the left with its cards,
    // the render view beside it.
    const auto shot = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    const auto bar = screen->topBar().getBounds();
    EXPECT_EQ (bar, juce::Rectangle<int> (0, 0, 1100, ProjectTopView::height));
    // Most of a region is the panels' background colour.
    const auto backgroundShare = [&shot] (juce::Rectangle<int> region)
    {
        // Samples every third pixel both ways. A 30 by 9 region gives 10 times 3, so 30 samples,
        // and 18 near the background colour give 0.6. An empty region gives 0 instead of dividing
        // by zero.
        int matching = 0, all = 0;
        for (int y = region.getY(); y < region.getBottom(); y += 3)
            for (int x = region.getX(); x < region.getRight(); x += 3, ++all)
                matching += testing::coloursNear (shot.getPixelAt (x, y), Theme::named (NamedColour::bg)) ? 1 : 0;
        return static_cast<double> (matching) / std::max (1, all);
    };
    EXPECT_GT (backgroundShare (bar), 0.5);
    const auto list = screen->trackList()->getBounds();
    EXPECT_EQ (list.getX(), 0);
    EXPECT_EQ (list.getY(), ProjectTopView::height);
    EXPECT_EQ (list.getWidth(), TrackListView::panelWidth);
    // A card's own bounds start at zero, so they are converted to the root's coordinates to match
    // the snapshot and the list.
    const auto firstCard = root.getLocalArea (cards[0], cards[0]->getLocalBounds());
    EXPECT_TRUE (list.contains (firstCard));
    // Below the cards, the list is its background.
    const auto lastCard = root.getLocalArea (cards[1], cards[1]->getLocalBounds());
    // The strip starts 12 pixels under the last card and stops 60 above the list's bottom edge,
    // which keeps both ends out of the share. It needs some height left, since an empty strip
    // counts as 0 and fails.
    EXPECT_GT (backgroundShare (list.withTop (lastCard.getBottom() + 12).withTrimmedBottom (60)), 0.8);
    EXPECT_LT (backgroundShare (firstCard), 0.8) << "a card is drawn over the list";
    EXPECT_EQ (root.renderView()->getBounds().getX(), list.getRight());
    // 1100 is the width showEditor gives the editor, so the render view must fill all that the
    // list leaves.
    EXPECT_EQ (root.renderView()->getBounds().getRight(), 1100);
}

TEST_F (ProjectEditorApp, TheTrackManagerButtonSwapsTheTrackListForTheOverview)
{
    const auto project = openExample();
    auto& root = showEditor();
    auto* screen = root.projectView();
    ASSERT_NE (screen, nullptr);
    // The button is found by its symbol, which changes to the filled one while the overview is
    // open. That is why the closing press further down looks it up under another name.
    screen->topBar().symbolButton ("list.bullet.rectangle")->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return screen->trackOverview() != nullptr; }));
    // The list and the overview replace each other, so exactly one of them is non-null, and
    // pointers taken from one must not be used after the swap.
    EXPECT_EQ (screen->trackList(), nullptr);
    const auto cards = screen->trackOverview()->cards();
    ASSERT_EQ (cards.size(), 2u);
    EXPECT_EQ (cards[1]->track(), project->tracks().get()[1]);
    EXPECT_TRUE (screen->trackOverview()->isShowing());

    // Playing the first track's chain from its row keeps it playing; a second press closes the page.
    ASSERT_FALSE (cards[0]->rows().empty());
    EXPECT_TRUE (cards[0]->rows()[0]->isPlaying());
    screen->topBar().symbolButton ("list.bullet.rectangle.fill")->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return screen->trackOverview() == nullptr; }));
    EXPECT_NE (screen->trackList(), nullptr);
}

TEST_F (ProjectEditorApp, CardFaderDragMovesTheTrackAndTheHostFader)
{
    const auto project = openExample();
    auto& root = showEditor();
    auto& card = *root.projectView()->trackList()->cards().at (1);
    const auto& track = *project->tracks().get()[1];
    const auto before = track.fader().inputValue();

    // Negative steps move up. Thirty pixels of travel should add 0.1, so a fader at 0.5 ends at
    // 0.6, and one at 0.95 stops at the limit of 1.
    dragThroughTheWindow (card.fader(), { 20, 10 }, { -15, -15 });
    const auto after = track.fader().inputValue();
    EXPECT_NEAR (after, std::clamp (before + 0.1f, 0.0f, 1.0f), 1e-3f);
    // The host's fader runs from 0 to 100 and the track's from 0 to 1, so 0.6 on the track is 60
    // on the host. The host's value may lag behind the drag, hence the wait.
    EXPECT_TRUE (runUntil ([&] { return std::abs (hostParameter ("fader_2").value() - after * 100.0f) < 1e-2f; }))
        << "the host's fader follows the drag";
    // Dragging the second card's fader also makes its track the current one.
    EXPECT_EQ (instance->appState()->currentTrack().get(), project->tracks().get()[1]);
}

TEST_F (ProjectEditorApp, HostTrackParametersDriveTheFirstEightTracksWithNoEditor)
{
    const auto project = openExample();
    auto tracks = project->tracks().get();
    // Nine tracks give every numbered host parameter used below a track, plus one track beyond the
    // last parameter.
    while (tracks.size() < 9)
        tracks.push_back (Track::make (Track::ChainList { std::make_shared<Chain>() }, false));
    project->setTracks (tracks);

    // Host values of fader, mods, and the host value at the ninth track's place (there is none).
    const struct
    {
        // Identifiers count tracks from 1 and the index counts from 0: "mod1_3" at 37.5 must bring
        // tracks[2]'s mod1 to 0.375.
        const char* identifier;
        float value;
        std::size_t track;
        // Returns a reference, so the check reads the track's live value and not a copy of it.
        FloatValue& (*pick) (Track&);
    } cases[] {
        { "fader_1", 100.0f, 0, [] (Track& t) -> FloatValue& { return t.fader(); } },
        { "fader_2", 0.0f, 1, [] (Track& t) -> FloatValue& { return t.fader(); } },
        { "mod1_3", 37.5f, 2, [] (Track& t) -> FloatValue& { return t.mod1(); } },
        { "mod2_8", 20.0f, 7, [] (Track& t) -> FloatValue& { return t.mod2(); } },
        { "mod3_4", 60.0f, 3, [] (Track& t) -> FloatValue& { return t.mod3(); } },
    };
    for (const auto& each : cases)
    {
        hostSets (each.identifier, each.value);
        auto& value = each.pick (*tracks[each.track]);
        EXPECT_TRUE (runUntil ([&] { return std::abs (value.inputValue() - each.value / 100.0f) < 1e-5f; })) << each.identifier;
    }
    EXPECT_EQ (processor->audioUnit().parameterTree()->parameterWithIdentifier ("fader_9"), nullptr) << "the ninth track has no host parameters";

    // A removed track follows no longer; the track now in its place does.
    const auto removed = tracks[0];
    project->removeTrack (*removed);
    const auto removedValue = removed->fader().inputValue();
    hostSets ("fader_1", 42.0f);
    EXPECT_TRUE (runUntil ([&] { return std::abs (tracks[1]->fader().inputValue() - 0.42f) < 1e-5f; }));
    // Checked only after the track in its place has received 0.42, so the host's change has been
    // delivered by then and would have shown here too.
    EXPECT_EQ (removed->fader().inputValue(), removedValue);
    EXPECT_EQ (instance->appState()->currentTrack().get(), tracks[1]) << "removing the first track leaves a valid current track";
}

TEST_F (ProjectEditorApp, ClosingTheEditorKeepsTheProjectItsAutosaveAndItsHostBinding)
{
    const auto project = openExample();
    showEditor();
    // Only the editor goes, as when a host closes the window. The processor and its instance stay
    // and keep the project.
    editor.reset();
    runUntil ([] { return true; });
    EXPECT_EQ (instance->project(), project);
    EXPECT_EQ (project->tracks().get().size(), 2u);
    EXPECT_TRUE (project->autosaveTimerRunning());
    // With no editor left, the host's 25 must still reach the second track as 0.25.
    hostSets ("fader_2", 25.0f);
    EXPECT_TRUE (runUntil ([&] { return std::abs (project->tracks().get()[1]->fader().inputValue() - 0.25f) < 1e-5f; }));

    // A new editor shows the same project.
    auto& root = showEditor();
    ASSERT_NE (root.projectView(), nullptr);
    EXPECT_EQ (root.projectView()->trackList()->cards().size(), 2u);
}

TEST_F (ProjectEditorApp, BarCloseClosesASavedProjectAtOnceAndAsksAboutAnEditedOne)
{
    auto project = openExample();
    auto& root = showEditor();
    auto* close = root.projectView()->topBar().symbolButton ("chevron.left");
    ASSERT_NE (close, nullptr);
    close->triggerClick();
    // Closing counts as done when the instance has no project or the root no longer shows the
    // editor.
    ASSERT_TRUE (runUntil ([&] { return instance->project() == nullptr || ! root.showsEditor(); }));
    EXPECT_EQ (root.unsavedChangesPrompt(), nullptr);

    // Opens the same copy again, since the fixture makes it only once per test.
    project = openExample();
    ASSERT_TRUE (runUntil ([&] { return root.projectView() != nullptr; }));
    project->tracks().get()[0]->setName ("Edited");
    // The button is looked up afresh, because the project view it belongs to may have been rebuilt
    // since the first close.
    root.projectView()->topBar().symbolButton ("chevron.left")->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return root.unsavedChangesPrompt() != nullptr; }));
    // "Mine" comes from the copy's file name, Mine.qvl.
    EXPECT_EQ (root.unsavedChangesPrompt()->messageText(), "Project Mine contains unsaved changes");
    // The prompt has not been answered, so the edited project must still be open.
    EXPECT_EQ (instance->project(), project);
}

} // namespace
} // namespace qv::test
