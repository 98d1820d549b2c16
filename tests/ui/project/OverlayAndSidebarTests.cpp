/*
 * Drives the whole project screen through its shared state and checks what the overlay and the
 * right sidebar show. The tests set the right pane or the mask being edited and then ask the
 * screen for its child views, which are null while not shown. Mouse strokes and buttons work the
 * other way, from the view into the mask or the state. Triggered clicks arrive through the message
 * queue, so each must be followed by a run of the posted messages before its effect is read.
 */
#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "project/Track.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/ButtonImage.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"
#include "ui/project/DrawingView.h"
#include "ui/project/ProjectRightSidebarView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackOverviewView.h"

#include "project/project/ProjectTestSupport.h"
#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Initialising this pointer registers the environment before the tests run; GoogleTest takes
// ownership of it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// The project screen over one track, with nothing in the right pane.
class OverlayAndSidebarTest : public ::testing::Test
{
protected:
    OverlayAndSidebarTest()
    {
        // The state and the project are filled and connected first, so the screen is built over a
        // complete model.
        appState->setGlobalState (globalState);
        project->setTracks (test::plainTracks (1));
        project->connect (appState, nullptr);
        screen = std::make_unique<ProjectView> (project, appState, globalState, testing::quietEnvironment (appState, project),
                                                ProjectTopView::Actions {}, nullptr);
        // Positions and pixels in the tests below are worked out from this size.
        screen->setSize (1200, 800);
    }

    // Relies on the constructor having set one track; with an empty list the index would be out of
    // range.
    std::shared_ptr<Track> track() const { return project->tracks().get()[0]; }

    // Must stay above the global state: members are initialised in order, so the temporary home is
    // in place when the state is loaded, and it goes away last.
    testing::TemporaryHome home;
    std::shared_ptr<GlobalState> globalState = GlobalState::load();
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
    // Declared last so that it is destroyed first, while the project and the states it was given
    // still exist.
    std::unique_ptr<ProjectView> screen;
};

TEST_F (OverlayAndSidebarTest, AMaskBeingEditedCoversThePictureBeforeTheOverview)
{
    appState->setRightPane (AppState::RightPane::manageTracks());
    ASSERT_NE (screen->trackOverview(), nullptr);

    const auto mask = MaskRenderer::create();
    appState->setEditingMask (mask);
    // The right pane still asks for the track manager here. The mask merely takes precedence,
    // which is why the overview can return later without being asked for again.
    EXPECT_EQ (screen->trackOverview(), nullptr) << "the mask editor wins over the track manager";
    ASSERT_NE (screen->maskEditor(), nullptr);
    EXPECT_EQ (screen->maskEditor()->mask(), mask);
    EXPECT_EQ (screen->maskEditor()->getBounds(), screen->overlay().getLocalBounds());
    // An unrelated setting changes while the mask is open. The screen must not bring the overview
    // back in response.
    globalState->skipDefaultRender.set (true);
    EXPECT_EQ (screen->trackOverview(), nullptr);

    // "Done" ends the editing and the overview comes back.
    auto* done = screen->maskEditor()->button ("Done");
    ASSERT_NE (done, nullptr);
    done->triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_EQ (appState->editingMask().get(), nullptr);
    EXPECT_EQ (screen->maskEditor(), nullptr);
    EXPECT_NE (screen->trackOverview(), nullptr);
}

TEST_F (OverlayAndSidebarTest, DrawingInTheEditorAddsAShapeToTheMaskInRenderPixels)
{
    const auto mask = MaskRenderer::create();
    appState->setEditingMask (mask);
    // The reference stays usable because the mask remains the one being edited until the end of
    // the test.
    auto& editor = *screen->maskEditor();
    const auto area = editor.drawingArea();
    ASSERT_FALSE (area.isEmpty());
    // The area keeps the render size's shape.
    EXPECT_NEAR (area.getWidth() / area.getHeight(), 1280.0 / 720.0, 0.01);

    // A stroke from a quarter in to the middle of the area.
    const auto start = area.getRelativePoint (0.25f, 0.25f);
    const auto end = area.getCentre();
    editor.mouseDown (testing::mouseEventAt (editor, start, 1, juce::ModifierKeys::leftButtonModifier, start));
    editor.mouseDrag (testing::mouseEventAt (editor, (start + end) / 2.0f, 1, juce::ModifierKeys::leftButtonModifier, start));
    editor.mouseDrag (testing::mouseEventAt (editor, end, 1, juce::ModifierKeys::leftButtonModifier, start));
    editor.mouseUp (testing::mouseEventAt (editor, end, 1, juce::ModifierKeys(), start));

    const auto& shapes = mask->shapes().get();
    ASSERT_EQ (shapes.size(), 1u);
    // The press and the two drags give one point each. The release happens where the last drag
    // ended and adds none.
    ASSERT_EQ (shapes[0].points.size(), 3u);
    EXPECT_NEAR (shapes[0].points.front().x, 320.0, 1.0);
    EXPECT_NEAR (shapes[0].points.front().y, 180.0, 1.0);
    EXPECT_NEAR (shapes[0].points.back().x, 640.0, 1.0);
    EXPECT_NEAR (shapes[0].points.back().y, 360.0, 1.0);

    // Painted: the stroke shows in outline over the area.
    const auto image = testing::paintComponent (editor);
    // The stroke is straight, so its halfway point lies on the drawn line.
    const auto middle = ((start + end) / 2.0f).roundToInt();
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (middle.x, middle.y), juce::Colours::yellow, 40));

    // A press outside the area draws nothing; the buttons invert and clear.
    const juce::Point<float> outside (2.0f, 2.0f);
    editor.mouseDown (testing::mouseEventAt (editor, outside, 1, juce::ModifierKeys::leftButtonModifier, outside));
    editor.mouseUp (testing::mouseEventAt (editor, outside, 1, juce::ModifierKeys(), outside));
    // Still the one shape from the stroke before: the press outside did not even leave an empty
    // shape behind.
    EXPECT_EQ (mask->shapes().get().size(), 1u);
    editor.button ("Invert Mask")->triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_TRUE (mask->inverted().get());
    // Buttons are looked up by their text, so finding this one shows that the label changed along
    // with the mask.
    ASSERT_NE (editor.button ("Uninvert Mask"), nullptr);
    editor.button ("Clear")->triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    EXPECT_TRUE (mask->shapes().get().empty());
}

TEST_F (OverlayAndSidebarTest, AnAddTargetFloatsTheModalInTheMiddleUntilClosed)
{
    auto& sidebar = screen->rightSidebar();
    EXPECT_EQ (sidebar.addModal(), nullptr);
    appState->setRightPane (AppState::RightPane::manageTracks());
    EXPECT_EQ (sidebar.addModal(), nullptr) << "the track manager shows no modal";

    appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::AddPost { track() } }));
    auto* modal = sidebar.addModal();
    ASSERT_NE (modal, nullptr);
    // A centred modal that starts at 300, 200 in a screen of 1200 by 800 leaves 600 by 400 for
    // itself.
    EXPECT_EQ (modal->getBounds(), juce::Rectangle<int> (300, 200, ProjectRightSidebarView::modalWidth, ProjectRightSidebarView::modalHeight));
    EXPECT_EQ (sidebar.modalTitle(), "Add Post FX to " + juce::String (track()->name().get()));
    // The pane holds one request at a time, so asking to add an effect has replaced the track
    // manager.
    EXPECT_EQ (screen->trackOverview(), nullptr);

    // Another target keeps the same modal with the new target.
    appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
    // The pointer is the same as before, so the modal was kept and given the new target, as its
    // title shows.
    EXPECT_EQ (sidebar.addModal(), modal);
    EXPECT_EQ (sidebar.modalTitle(), "New Track");

    // Painted over the screen; clicks outside it reach the screen below.
    const auto image = testing::paintComponent (*screen);
    // This point is the middle of the screen and so lies inside the modal.
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (600, 400), Theme::named (NamedColour::bg)));
    // The point at x = 50 lies left of the modal, which starts at 300. The sidebar must not claim
    // it, or it would swallow clicks meant for the screen.
    EXPECT_EQ (screen->getComponentAt (50, 400) == &sidebar, false);

    ASSERT_NE (sidebar.closeButton(), nullptr);
    sidebar.closeButton()->triggerClick();
    ASSERT_TRUE (testing::runPostedMessages());
    // Closing clears the pane altogether; it does not go back to the track manager that was shown
    // earlier.
    EXPECT_FALSE (appState->rightPane().get().has_value());
    EXPECT_EQ (sidebar.addModal(), nullptr);
}

} // namespace
} // namespace qv
