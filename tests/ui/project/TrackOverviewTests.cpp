/*
 * Clicks through the cards of the track overview and checks what they write to the tracks and the
 * app state, then checks when the project screen lays that overview over its picture. The first
 * fixture builds the overview alone on two tracks; a click changes the model, and settle() runs
 * the posted messages that bring the cards up to date before they are read. The second fixture
 * builds the whole screen and changes only the right pane and a global setting, with no messages
 * run in between, so the overlay has to follow at once.
 */
#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/StyledButton.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackOverviewView.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using namespace std::chrono_literals;

// A project of tracks with two chains each, connected to a UI state, and the overview on it.
class TrackOverviewTest : public ::testing::Test
{
protected:
    TrackOverviewTest()
    {
        // The tracks are finished before the project gets them, and the project is connected to
        // the app state before the overview is built on both.
        auto tracks = test::plainTracks (2);
        for (auto& track : tracks)
        {
            auto second = std::make_shared<Chain>();
            second->setName ("Second");
            track->modules().get()[0]->setName ("First");
            // The list is replaced as a whole: the track's own first chain is kept and the new one
            // follows it. Index 0 is then selected, so each test starts with "First" selected.
            track->setModules ({ track->modules().get()[0], second });
            track->setSelectedIndex (0);
        }
        project->setTracks (tracks);
        project->connect (appState, nullptr);
        overview = std::make_unique<TrackOverviewView> (testing::quietEnvironment (appState, project));
        overview->setSize (900, 400);
        // A fatal assertion needs a function returning void, so the constructor goes through
        // settle(). If it fails here, GoogleTest does not run the test body; if it fails inside a
        // test, it leaves only settle() and the test goes on.
        settle();
    }

    // Lets the rows follow what the tracks announced.
    void settle() { ASSERT_TRUE (testing::runPostedMessages()); }

    // at() throws on an index past the last card instead of reading beyond the list.
    TrackOverviewCard& card (std::size_t index) { return *overview->cards().at (index); }
    const std::shared_ptr<Track>& track (std::size_t index) { return project->tracks().get()[index]; }

    // The overview is declared last and so destroyed first, while the project and the app state it
    // was built on still exist.
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
    std::unique_ptr<TrackOverviewView> overview;
};

TEST_F (TrackOverviewTest, OneCardPerTrackWithARowPerChainThenAddTrack)
{
    ASSERT_EQ (overview->cards().size(), 2u);
    EXPECT_EQ (card (1).track(), track (1));
    ASSERT_EQ (card (0).rows().size(), 2u);
    EXPECT_EQ (card (0).rows()[1]->nameLabel().getText(), "Second");
    // The cards stand side by side in track order, with the add button to the right of the last
    // one.
    EXPECT_LT (card (0).getRight(), card (1).getX());
    EXPECT_GT (overview->addTrackButton().getX(), card (1).getRight() - 1 + 0) ;

    // The cards are checked without running messages, so they have to go as soon as the list is
    // replaced. The button's click is posted and does need them run.
    project->setTracks ({});
    EXPECT_TRUE (overview->cards().empty()) << "a project without tracks shows only the add button";
    overview->addTrackButton().triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_EQ (appState->rightPane().get(), std::optional (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} })));
}

TEST_F (TrackOverviewTest, OnlyTheCurrentTracksCardOffersAddChain)
{
    // No test code has picked a track yet; the first one is current from the setup.
    ASSERT_NE (card (0).addChainButton(), nullptr);
    EXPECT_EQ (card (1).addChainButton(), nullptr);
    // The click lands 80 across and 200 down in the second card and makes its track current, which
    // moves the Add Chain button from one card to the other.
    testing::click (card (1), { 80.0f, 200.0f });
    settle();
    EXPECT_EQ (appState->currentTrack().get(), track (1));
    ASSERT_NE (card (1).addChainButton(), nullptr);
    EXPECT_EQ (card (0).addChainButton(), nullptr);

    card (1).addChainButton()->triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    // The target names the track itself, so the new chain goes to the clicked card's track.
    EXPECT_EQ (appState->rightPane().get(), std::optional (AppState::RightPane::add (AddTarget { AddTarget::NewChain { track (1) } })));
}

TEST_F (TrackOverviewTest, ClickSelectsAChainAndPlayMakesItPlayingAndSelected)
{
    // The same rows are used to the end of the test, across several selection changes, so a change
    // has to update the rows in place and not build new ones.
    auto rows = card (0).rows();
    EXPECT_TRUE (rows[0]->isSelected());
    EXPECT_TRUE (rows[0]->isPlaying());
    EXPECT_EQ (rows[0]->playButton().image(), "play.fill");

    // Selected for editing only: the first chain still plays.
    testing::click (*rows[1]);
    settle();
    EXPECT_EQ (track (0)->selectedChainIndex().get(), 1);
    // Two things are tracked apart: the selected index is now 1, while the active chain is still
    // the one at index 0.
    EXPECT_EQ (track (0)->activeModule(), track (0)->modules().get()[0]);
    EXPECT_TRUE (rows[1]->isSelected());
    EXPECT_FALSE (rows[1]->isPlaying());
    EXPECT_TRUE (rows[0]->isPlaying());
    EXPECT_EQ (rows[1]->playButton().image(), "stop");

    // Selects the first chain again, so that the play button alone has to bring about both the
    // playing and the selection of the second.
    testing::click (*rows[0]);
    settle();
    rows[1]->playButton().triggerClick();
    // The active chain need not change at once, so messages run until it has, for 20 seconds at
    // most. The settle() after that lets the rows follow.
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return track (0)->activeModule() == track (0)->modules().get()[1]; }, 20s));
    settle();
    EXPECT_EQ (track (0)->selectedChainIndex().get(), 1);
    EXPECT_TRUE (rows[1]->isPlaying());
    EXPECT_TRUE (rows[1]->isSelected());
    EXPECT_FALSE (rows[0]->isPlaying());
}

TEST_F (TrackOverviewTest, OnlyTheSelectedChainsNameIsRenamedInPlace)
{
    auto rows = card (0).rows();
    // The first chain is the selected one, so only its label opens an editor on a double click.
    EXPECT_TRUE (rows[0]->nameLabel().isEditableOnDoubleClick());
    EXPECT_FALSE (rows[1]->nameLabel().isEditableOnDoubleClick());
    rows[0]->nameLabel().showEditor();
    ASSERT_NE (rows[0]->nameLabel().getCurrentTextEditor(), nullptr);
    rows[0]->nameLabel().getCurrentTextEditor()->setText ("Renamed");
    // False means the text is not discarded: closing the editor commits "Renamed" to the label,
    // and from there it has to reach the chain.
    rows[0]->nameLabel().hideEditor (false);
    EXPECT_EQ (track (0)->modules().get()[0]->name().get(), "Renamed");
}

// The screen shows the overview over the picture with the track manager, or without a main render.
class ProjectOverlayTest : public ::testing::Test
{
protected:
    // Declared first, so the temporary home is in place when GlobalState::load() runs on the next
    // line, and is taken away last.
    testing::TemporaryHome home;
    std::shared_ptr<GlobalState> globalState = GlobalState::load();
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
};

TEST_F (ProjectOverlayTest, TheTrackManagerOrNoMainRenderShowsTheOverviewOverThePicture)
{
    project->setTracks (test::plainTracks (1));
    ProjectView screen (project, appState, globalState, testing::quietEnvironment (appState, project), {}, nullptr);
    screen.setSize (1000, 600);
    // With no pane open and the main render on, the picture is left uncovered.
    EXPECT_EQ (screen.trackOverview(), nullptr);

    appState->setRightPane (AppState::RightPane::manageTracks());
    ASSERT_NE (screen.trackOverview(), nullptr);
    // The overview fills the overlay and the overlay covers the render area exactly, so nothing of
    // the picture is left open.
    EXPECT_EQ (screen.trackOverview()->getBounds(), screen.overlay().getLocalBounds());
    EXPECT_EQ (screen.overlay().getBounds(), screen.renderArea()->getBounds());
    EXPECT_EQ (screen.trackOverview()->cards().size(), 1u);

    appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
    EXPECT_EQ (screen.trackOverview(), nullptr) << "the add browser leaves the overlay empty";

    // The add pane is still open here. Skipping the main render outweighs the pane, so the
    // overview comes back, and it stays when the pane closes.
    globalState->skipDefaultRender.set (true);
    EXPECT_NE (screen.trackOverview(), nullptr) << "without the main render the overview always shows";
    appState->setRightPane (std::nullopt);
    EXPECT_NE (screen.trackOverview(), nullptr);
    // With the main render on again and no pane open, neither reason to show the overview is left.
    globalState->skipDefaultRender.set (false);
    EXPECT_EQ (screen.trackOverview(), nullptr);
}

} // namespace
} // namespace qv
