/*
 * Checks the track list against a real project: one card per track, the card's title and flash,
 * and the ways from a card or button back into the project, the UI state and the host's
 * parameters. Each test starts with show(), which connects the project to both the UI state and a
 * host tree that records events, and then builds the list. Tests change the project and look at
 * the cards, or act on a card and look at the models. Most checks follow at once, while posted
 * clicks and the flash need the message loop to run.
 */
#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/project/TrackFaderView.h"
#include "ui/project/TrackListView.h"
#include "values/FloatValue.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using namespace std::chrono_literals;

// A project of tracks connected to a UI state and to the host's parameter tree, and the track list on it.
class TrackListTest : public ::testing::Test
{
protected:
    // The host's model is attached before the tracks are set and the project is connected after
    // that; the list comes last, over a finished project. A count of 0 is allowed and gives an
    // empty list.
    void show (int trackCount)
    {
        project->attachAudioUnitModel (host.model);
        project->setTracks (test::plainTracks (trackCount));
        project->connect (appState, host.model);
        list = std::make_unique<TrackListView> (testing::quietEnvironment (appState, project));
        list->setSize (TrackListView::panelWidth, 600);
    }

    // Cards are counted in track order from 0. An index past the end throws and fails the test
    // instead of reading a wrong card.
    TrackFaderView& card (std::size_t index) { return *list->cards().at (index); }

    test::HostTree host;
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
    // Declared last, so the list is destroyed before the project and state it shows.
    std::unique_ptr<TrackListView> list;
};

TEST_F (TrackListTest, OneCardPerTrackInOrderFollowingTheTrackList)
{
    show (3);
    ASSERT_EQ (list->cards().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (card (i).track(), project->tracks().get()[i]);
    // Cards stand one under the other.
    EXPECT_LT (card (0).getBottom(), card (1).getY());

    // Works on a copy of the track list, since the project only learns of a change through
    // setTracks().
    auto tracks = project->tracks().get();
    // Holds the address of the third card. With the first track gone it must turn up as the
    // second, which shows that cards are matched by track and not rebuilt by position.
    auto* kept = &card (2);
    tracks.erase (tracks.begin());
    project->setTracks (tracks);
    ASSERT_EQ (list->cards().size(), 2u);
    EXPECT_EQ (&card (1), kept) << "a card of a track still there is kept";

    project->setTracks ({});
    EXPECT_TRUE (list->cards().empty());
}

TEST_F (TrackListTest, CardShowsTheActiveChainNameOrEmpty)
{
    show (1);
    const auto track = project->tracks().get()[0];
    track->modules().get()[0]->setName ("Glow");
    track->setSelectedIndex (0);
    EXPECT_EQ (card (0).chainTitle(), "Glow");

    // Without any chains there is no name to take, so the card falls back to a fixed text.
    track->setModules ({});
    EXPECT_EQ (card (0).chainTitle(), "(Empty)");
}

TEST_F (TrackListTest, SwitchingTheActiveChainFlashesOnlyThatTracksFader)
{
    show (2);
    const auto track = project->tracks().get()[0];
    // The track gets a second chain first, so that index 1 exists to switch to.
    track->setModules ({ track->modules().get()[0], std::make_shared<Chain>() });
    // Waits until any flash left over from the setup has faded; otherwise it could pass for the
    // one the switch causes.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return card (0).flashOpacity() == 0.0f; }, 20s));
    track->setSelectedIndex (1);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return card (0).flashOpacity() > 0.0f; }, 20s));
    // Read while the first card is lit, so a flash that spread to the other track would be seen
    // here.
    EXPECT_EQ (card (1).flashOpacity(), 0.0f);
    // It fades back out.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return card (0).flashOpacity() == 0.0f; }, 20s));
}

TEST_F (TrackListTest, ClickOnACardMakesItsTrackCurrentAndLightsIt)
{
    show (3);
    EXPECT_TRUE (card (0).isCurrent()) << "connecting makes the first track current";
    testing::click (card (2), { 60.0f, 6.0f });
    EXPECT_EQ (appState->currentTrack().get(), project->tracks().get()[2]);
    EXPECT_TRUE (card (2).isCurrent());
    EXPECT_FALSE (card (0).isCurrent());

    // The current card is drawn lit: its outline is brighter than another card's.
    const auto image = testing::paintComponent (*list);
    const auto outline = [&] (TrackFaderView& each)
    {
        // The picture is painted from the list, so the middle of the card's left edge is turned
        // from the card's coordinates into the list's before its pixel is read.
        const auto edge = list->getLocalPoint (&each, juce::Point<int> (0, each.getHeight() / 2));
        return image.getPixelAt (edge.x, edge.y).getBrightness();
    };
    EXPECT_GT (outline (card (2)), outline (card (0)));
}

TEST_F (TrackListTest, FaderDragMovesTheTrackFaderAndTheHostFaderAsOneGesture)
{
    using Type = AUParameterAutomationEventType;
    show (2);
    // Drops what the setup sent, so that the first event left is the start of the drag.
    host.events.clear();
    auto& fader = card (1).fader();
    const auto before = project->tracks().get()[1]->fader().inputValue();
    testing::verticalDrag (fader, { 20.0f, 10.0f }, { -30.0f, -30.0f });

    const auto after = project->tracks().get()[1]->fader().inputValue();
    // The drag is expected to raise the input by 0.2, capped at 1: from 0.5 it would reach 0.7,
    // from 0.9 only 1.
    EXPECT_NEAR (after, std::min (1.0f, before + 0.2f), 1e-4f);
    // A gesture needs at least a touch, one value and a release; the number of values between
    // depends on the drag's steps.
    ASSERT_GE (host.events.size(), 3u);
    // Host identifiers count from 1, so the card at index 1 belongs to "fader_2".
    EXPECT_EQ (host.events.front().identifier, "fader_2");
    EXPECT_EQ (host.events.front().type, Type::touch);
    EXPECT_EQ (host.events.back().type, Type::release);
    // The host's scale is a hundred times the track's: an input of 0.7 arrives as 70, hence the
    // wider tolerance.
    EXPECT_NEAR (host.events.back().value, after * 100.0f, 1e-2f);
    for (const auto& event : host.events)
        EXPECT_EQ (event.identifier, "fader_2") << "only the dragged track's fader reaches the host";
}

TEST_F (TrackListTest, AddTrackOpensTheAddBrowserForANewTrackFromAnyPane)
{
    show (0);
    EXPECT_TRUE (list->cards().empty());
    appState->setRightPane (AppState::RightPane::manageTracks());
    list->addTrackButton().triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    ASSERT_TRUE (appState->rightPane().get().has_value());
    EXPECT_EQ (*appState->rightPane().get(), AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
    EXPECT_TRUE (project->tracks().get().empty()) << "it adds no track itself";

    appState->setRightPane (std::nullopt);
    // The key goes straight to the button's handler, so no keyboard focus is needed. The handler
    // answers true when it has taken the key, and the pane is open without running messages.
    EXPECT_TRUE (list->addTrackButton().handleKey (juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 't')));
    EXPECT_TRUE (appState->rightPane().get().has_value());
}

TEST_F (TrackListTest, RemovingTheCurrentFirstTrackMovesTheCurrentTrackAndDropsItsSelections)
{
    show (3);
    // A copy, which keeps the removed tracks alive and the original numbering valid: tracks[1]
    // means the same track after the first one has gone.
    const auto tracks = project->tracks().get();
    ASSERT_EQ (appState->currentTrack().get(), tracks[0]);
    appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { std::shared_ptr<FloatValue> (tracks[0], &tracks[0]->fader()) },
                                                         "Fader", {}, std::nullopt));
    project->removeTrack (*tracks[0]);
    EXPECT_EQ (appState->currentTrack().get(), tracks[1]) << "the track now first becomes current";
    // The selected parameter was the removed track's fader, so the selection must go along with
    // the track.
    EXPECT_EQ (appState->selectedParameter().get(), nullptr);
    EXPECT_EQ (list->cards().size(), 2u);
    EXPECT_TRUE (card (0).isCurrent());

    // Removing a track that is not current keeps the current one; removing the last leaves none.
    project->removeTrack (*tracks[2]);
    EXPECT_EQ (appState->currentTrack().get(), tracks[1]);
    project->removeTrack (*tracks[1]);
    EXPECT_EQ (appState->currentTrack().get(), nullptr);
}

} // namespace
} // namespace qv
