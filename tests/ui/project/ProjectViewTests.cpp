/*
 * Drives the whole project screen headless and checks what it lays out, which parts each mode
 * hides, and how clicks on the picture and the bar change the shared state. The fixture connects a
 * real project to the UI state first; a test then calls show(), which builds the view over those
 * models and hands it counting callbacks and a plain component as the picture. Tests change the
 * state or press bar buttons, then read the result from the view, the state or the counters.
 * Nothing that uses the view or the picture pointer works before show() has run.
 */
#include "audio/MediaPlayer.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectRightSidebarView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackListView.h"
#include "values/FloatValue.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "ui/controls/SliderTestSupport.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace qv {
namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. Initialising this
// constant at namespace scope registers it before the tests run.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using namespace std::chrono_literals;

// The project screen over a real project, global state and UI state, with a picture area the
// test can see, and a count of each owner action the bar asks for.
class ProjectViewTest : public ::testing::Test
{
protected:
    // The global state and the tracks are in place before the project is connected, so connecting
    // already sees the two tracks. A test that wants another track list replaces it before calling
    // show().
    ProjectViewTest()
    {
        appState->setGlobalState (globalState);
        project->setTracks (test::plainTracks (2));
        project->connect (appState, nullptr);
    }

    // The view is built here and not in the constructor, so that a test can first change the
    // models the view is going to read.
    ProjectView& show()
    {
        ProjectTopView::Actions actions;
        // Makes one callback per action name. The map creates a missing entry at zero before
        // adding one, so an action that was never asked for has no entry at all, and comparing the
        // whole map also catches unexpected calls.
        const auto count = [this] (const char* name) { return [this, name] { ++asked[name]; }; };
        actions.close = count ("close");
        actions.settings = count ("settings");
        actions.save = count ("save");
        actions.duplicate = count ("duplicate");
        actions.newProject = count ("new");
        actions.open = count ("open");
        actions.record = count ("record");
        actions.externalScreen = count ("external");
        auto picture = std::make_unique<juce::Component>();
        // The raw pointer is taken before ownership moves into the view below; afterwards the
        // unique_ptr here is empty. The pointer is good only as long as the view keeps the
        // component.
        pictureArea = picture.get();
        view = std::make_unique<ProjectView> (project, appState, globalState, testing::quietEnvironment (appState, project),
                                              std::move (actions), std::move (picture));
        // The layout tests calculate with this size, so their 1100 and 700 must change together
        // with it.
        view->setSize (1100, 700);
        return *view;
    }

    // Finds a bar button by its symbol name and clicks it. triggerClick() only posts the click, so
    // the posted messages have to run before the effect can be checked. A failed ASSERT leaves
    // this helper but not the calling test, which carries on after recording the failure.
    void press (const std::string& image)
    {
        auto* button = view->topBar().symbolButton (image);
        ASSERT_NE (button, nullptr) << image;
        button->triggerClick();
        ASSERT_TRUE (testing::runPostedMessages());
    }

    // Waits out the guard that follows a parameter selection.
    void waitForTheGuard()
    {
        // Polls instead of sleeping for a fixed time: the 20 seconds are the limit for a slow
        // machine, not the expected wait.
        ASSERT_TRUE (testing::runMessagesUntil ([this] { return ! appState->disableParamReset(); }, 20s));
    }

    // Members are built in the order they are declared, so the temporary home has to come first:
    // the global state is loaded right after it. It is also the last to be destroyed, after
    // everything that may still use it.
    testing::TemporaryHome home;
    std::shared_ptr<GlobalState> globalState = GlobalState::load();
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
    // Declared after the project and both states, so it is destroyed before them and never
    // outlives the fixture's hold on its models.
    std::unique_ptr<ProjectView> view;
    juce::Component* pictureArea = nullptr;
    std::map<std::string, int> asked;
};

TEST_F (ProjectViewTest, LaysOutTheBarTheTrackListAndThePicture)
{
    auto& screen = show();
    ASSERT_NE (screen.topView(), nullptr);
    ASSERT_NE (screen.trackList(), nullptr);
    EXPECT_EQ (screen.renderArea(), pictureArea);
    EXPECT_EQ (screen.topView()->getBounds(), juce::Rectangle<int> (0, 0, 1100, ProjectTopView::height));
    // No track is current: the bottom panel is its empty strip below its space.
    const auto bottom = ProjectBottomView::emptyHeight + ProjectBottomView::padding;
    EXPECT_EQ (screen.bottomPanel().getBounds(), juce::Rectangle<int> (0, 700 - bottom, 1100, bottom));
    // The height left between the bar and the bottom panel. The track list and the picture share
    // it, so both start below the bar and end at the same line.
    const auto middle = 700 - ProjectTopView::height - bottom;
    EXPECT_EQ (screen.trackList()->getBounds(), juce::Rectangle<int> (0, ProjectTopView::height, TrackListView::panelWidth, middle));
    EXPECT_EQ (pictureArea->getBounds(), juce::Rectangle<int> (TrackListView::panelWidth, ProjectTopView::height,
                                                             1100 - TrackListView::panelWidth, middle));
    // The overlay lies exactly on the picture, while the right sidebar's component spans the whole
    // screen and not just a column at its right.
    EXPECT_EQ (screen.overlay().getBounds(), pictureArea->getBounds());
    EXPECT_EQ (screen.rightSidebar().getBounds(), screen.getLocalBounds());
    EXPECT_EQ (screen.trackList()->cards().size(), 2u);

    // Painted: the bar's background at the top, the list's at the left, black in the picture.
    const auto image = testing::paintComponent (screen);
    // Each sample point lies inside one part: half way down the bar, four pixels from the left
    // edge in the list, well to the right of the list in the picture, and ten pixels above the
    // lower edge in the bottom strip.
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (550, ProjectTopView::height / 2), Theme::named (NamedColour::bg)));
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (4, middle), Theme::named (NamedColour::bg)));
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (700, 400), juce::Colours::black));
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (550, 690), Theme::named (NamedColour::bgSecondary)));
}

// Which parts show for each mode of the screen.
struct VisibilityCase
{
    // Becomes the suffix of the generated test's name, so it may hold only letters, digits and
    // underscores and must differ from the other cases.
    const char* name;
    // These three flags are the input put into the states; the two after them are what the screen
    // is expected to show.
    bool fullscreen;
    bool manageTracks;
    bool skipDefaultRender;
    bool showsBar;
    bool showsTrackList;
};

// Adds the parameter through WithParamInterface because the fixture is already a ::testing::Test;
// TestWithParam would bring in a second Test base.
class ProjectViewVisibility : public ProjectViewTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P (ProjectViewVisibility, ShowsThePartsTheModeAllows)
{
    const auto& mode = GetParam();
    auto& screen = show();
    // The modes are set after the screen exists and checked without running any messages, so the
    // view must rearrange itself at once while the state changes.
    appState->setFullscreen (mode.fullscreen);
    if (mode.manageTracks)
        appState->setRightPane (AppState::RightPane::manageTracks());
    globalState->skipDefaultRender.set (mode.skipDefaultRender);
    // topView() and trackList() answer null for a part the mode leaves out, so a comparison with
    // null stands for visibility.
    EXPECT_EQ (screen.topView() != nullptr, mode.showsBar);
    EXPECT_EQ (screen.trackList() != nullptr, mode.showsTrackList);
    EXPECT_EQ (screen.bottomPanel().isVisible(), ! mode.fullscreen);
    // The picture takes what the others leave.
    const auto left = mode.showsTrackList ? TrackListView::panelWidth : 0;
    // A hidden part gives its space to the picture. Without the main renderer the list is gone, so
    // the picture starts at x 0 and is 1100 wide but still begins below the bar; in full screen it
    // gets all of 1100 by 700.
    const auto top = mode.showsBar ? ProjectTopView::height : 0;
    const auto bottom = mode.fullscreen ? 0 : screen.bottomPanel().preferredHeight();
    EXPECT_EQ (pictureArea->getBounds(), juce::Rectangle<int> (left, top, 1100 - left, 700 - top - bottom));

    // Back to the plain mode, everything shows again.
    appState->setFullscreen (false);
    appState->setRightPane (std::nullopt);
    globalState->skipDefaultRender.set (false);
    EXPECT_NE (screen.topView(), nullptr);
    EXPECT_NE (screen.trackList(), nullptr);
}

// The plain mode alone keeps the list. The track manager and the missing main renderer each take
// away the list but not the bar, and full screen takes away both.
INSTANTIATE_TEST_SUITE_P (Modes, ProjectViewVisibility,
                          ::testing::Values (VisibilityCase { "plain", false, false, false, true, true },
                                             VisibilityCase { "fullscreen", true, false, false, false, false },
                                             VisibilityCase { "trackManager", false, true, false, true, false },
                                             VisibilityCase { "noMainRender", false, false, true, true, false }),
                          [] (const auto& each) { return std::string (each.param.name); });

TEST_F (ProjectViewTest, EmptyProjectOpensTheAddBrowserForANewTrack)
{
    // Takes out the fixture's two tracks before the view is built. No button is pressed, so the
    // pane checked below has to open by itself.
    project->setTracks ({});
    show();
    ASSERT_TRUE (appState->rightPane().get().has_value());
    EXPECT_EQ (*appState->rightPane().get(), AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
}

TEST_F (ProjectViewTest, BackgroundClicksCloseOneThingAtATime)
{
    // Three things are opened on top of each other. The clicks are expected to close the parameter
    // first, then the right pane, then full screen, and the checks after each click make sure the
    // later ones are still open.
    auto& screen = show();
    appState->setFullscreen (true);
    appState->setRightPane (AppState::RightPane::manageTracks());
    const auto track = project->tracks().get()[0];
    // The pointer shares ownership of the track but points at its fader, which is part of the
    // track. The selection therefore keeps the track alive and never deletes the fader by itself.
    appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { std::shared_ptr<FloatValue> (track, &track->fader()) },
                                                         "Fader", {}, std::nullopt));

    // Within the guard after a selection, a click does nothing.
    screen.backgroundClicked();
    EXPECT_NE (appState->selectedParameter().get(), nullptr);
    waitForTheGuard();

    // A click on the picture reaches the screen as the picture's mouse listener.
    const juce::Point<float> at (200.0f, 200.0f);
    // The event is made on the picture and handed to the screen directly, the way a mouse listener
    // receives it. The press and release points are equal, so it is a click and not a drag.
    screen.mouseUp (testing::mouseEventAt (*pictureArea, at, 1, juce::ModifierKeys(), at));
    EXPECT_EQ (appState->selectedParameter().get(), nullptr);
    EXPECT_TRUE (appState->rightPane().get().has_value());
    EXPECT_TRUE (appState->isFullscreen().get());
    // Waited out again before the next click, so that a guard still running cannot swallow it.
    waitForTheGuard();

    screen.backgroundClicked();
    EXPECT_FALSE (appState->rightPane().get().has_value());
    EXPECT_TRUE (appState->isFullscreen().get());

    screen.backgroundClicked();
    EXPECT_FALSE (appState->isFullscreen().get());
}

TEST_F (ProjectViewTest, BarButtonsReachTheirOwnerActions)
{
    show();
    press ("chevron.left");
    press ("gearshape");
    press ("macwindow.on.rectangle");
    // The clicks are only posted in this loop; the single message run after it delivers them
    // together.
    for (const auto* text : { "Save", "Duplicate...", "New", "Open...", "Record" })
    {
        auto* button = view->topBar().textButton (text);
        ASSERT_NE (button, nullptr) << text;
        button->triggerClick();
    }
    ASSERT_TRUE (testing::runPostedMessages());
    // The whole map is compared, so an action called twice, or one no button here stands for,
    // fails the test as well as a missing one.
    EXPECT_EQ (asked, (std::map<std::string, int> { { "close", 1 }, { "settings", 1 }, { "external", 1 }, { "save", 1 },
                                                    { "duplicate", 1 }, { "new", 1 }, { "open", 1 }, { "record", 1 } }));
    view->topBar().setRecording (true);
    EXPECT_EQ (view->topBar().recordButtonText(), "Stop");
}

TEST_F (ProjectViewTest, BarSetsFullScreenTheTrackManagerAndTheAudioOverlay)
{
    show();
    press ("arrow.up.left.and.arrow.down.right");
    EXPECT_TRUE (appState->isFullscreen().get());
    // The bar component still exists in full screen: topView() hides it from the caller, while
    // topBar() still reaches it and shows it at zero opacity. That is why it can come back without
    // being rebuilt.
    EXPECT_EQ (view->topView(), nullptr) << "full screen leaves the bar out";
    EXPECT_EQ (view->topBar().getAlpha(), 0.0f);
    appState->setFullscreen (false);
    EXPECT_EQ (view->topBar().getAlpha(), 1.0f);

    // From the add browser straight to the track manager, then closed.
    appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
    // The button's symbol depends on the state. Once the track manager is open it carries the
    // filled symbol, so the second press has to look it up under the other name.
    press ("list.bullet.rectangle");
    EXPECT_EQ (appState->rightPane().get(), std::optional (AppState::RightPane::manageTracks()));
    EXPECT_NE (view->topBar().symbolButton ("list.bullet.rectangle.fill"), nullptr);
    press ("list.bullet.rectangle.fill");
    EXPECT_FALSE (appState->rightPane().get().has_value());

    auto* audio = view->topBar().symbolButton ("music.note");
    ASSERT_NE (audio, nullptr);
    EXPECT_FALSE (std::get<ButtonIconStyle> (audio->style()).active);
    press ("music.note");
    EXPECT_TRUE (appState->audioConfigOpen().get());
}

TEST_F (ProjectViewTest, WithoutTheMainRendererTheBarOffersNoFullScreenOrTrackManager)
{
    show();
    // Set after the view is shown, so the bar has to follow the change while it is alive.
    globalState->skipDefaultRender.set (true);
    // A button that is missing and one that is only invisible count the same, so the test does not
    // depend on how the bar leaves a button out.
    const auto shows = [this] (const char* image)
    {
        auto* button = view->topBar().symbolButton (image);
        return button != nullptr && button->isVisible();
    };
    EXPECT_FALSE (shows ("arrow.up.left.and.arrow.down.right"));
    EXPECT_FALSE (shows ("list.bullet.rectangle"));
    EXPECT_TRUE (shows ("music.note"));
    EXPECT_TRUE (shows ("macwindow.on.rectangle"));
}

} // namespace
} // namespace qv
