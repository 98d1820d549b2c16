/*
 * Drives the root view through a real processor and editor and checks what it shows for an open
 * project, no project, a loading service, an unreadable state file, a recording and an external
 * screen. The order matters: the processor is made first, the example is opened if the test needs
 * one, and the editor is built on that processor last. Results that come through the message loop
 * are awaited with runUntil, either on a condition or, with a condition that is never true, as a
 * fixed pause. Where no wait stands between a change and its check, the view has to follow at
 * once.
 */
#include "online/APIManager.h"
#include "platform/dispatch/MainQueue.h"
#include "plugin/appstate/AppState.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "render/loop/RenderManager.h"
#include "ui/controls/LoadingAPIView.h"
#include "ui/playback/PlaybackView.h"
#include "ui/renderview/RenderViewComponent.h"
#include "ui/project/ProjectTopView.h"
#include "ui/project/ProjectView.h"
#include "ui/project/TrackListView.h"
#include "ui/root/QuorvelaRootView.h"
#include "ui/screens/ExternalScreenWindow.h"
#include "ui/screens/WindowManager.h"

#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <chrono>

namespace qv {
namespace {

const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new test::WindowTestEnvironment());

// Runs the message loop until the condition holds or the time is up; whether it held.
bool runUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    return qv::testing::runMessagesUntil (condition, timeout);
}

// The share of pixels brighter than near-black.
double litShare (const juce::Image& image)
{
    // An invalid image has no pixels, so leaving here also keeps the division at the end from
    // being by zero.
    if (! image.isValid())
        return 0.0;
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.1f)
                ++lit;
    // The cast comes before the division, so 150 lit pixels in a 20 x 10 image give 0.75 and not
    // an integer 0.
    return static_cast<double> (lit) / (image.getWidth() * image.getHeight());
}

class RootViewTest : public ::testing::Test
{
protected:
    // The editor was built on a reference to the processor, so it has to go first. The message
    // loop is then entered with a condition that already holds, so this does not wait out the
    // timeout. The temporary home is a member and is removed only after this body has finished.
    ~RootViewTest() override
    {
        editor.reset();
        processor.reset();
        runUntil ([] { return true; });
    }

    void makeProcessor() { processor = std::make_unique<QuorvelaAudioProcessor>(); }

    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test carries on after it. The processor must exist before the call.
    void openExample()
    {
        const auto example = GlobalState::url (GlobalState::Example::base);
        ASSERT_TRUE (example.has_value());
        ASSERT_TRUE (processor->instance().openPackage (*example).has_value());
    }

    // The editor as a host shows it: on the desktop, visible.
    QuorvelaRootView& showEditor()
    {
        // Needs the processor from makeProcessor. To have the project in place from the start,
        // call openExample before this.
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        // The condition never holds, so this lets the message loop run for the full 200 ms before
        // the test looks at the view.
        runUntil ([] { return false; }, std::chrono::milliseconds (200));
        return editor->rootView();
    }

    testing::TemporaryHome home;
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    std::unique_ptr<QuorvelaEditor> editor;
};

TEST_F (RootViewTest, TheEditorShowsTheExampleRenderingOnScreen)
{
    makeProcessor();
    openExample();
    auto& root = showEditor();
    ASSERT_TRUE (root.showsEditor());
    EXPECT_EQ (root.projectName(), "Untitled");
    auto* view = root.renderView();
    ASSERT_NE (view, nullptr);
    // Under the project's top bar, right of its track list, over the bottom panel.
    ASSERT_NE (root.projectView(), nullptr);
    EXPECT_EQ (view->getBounds(), root.getLocalBounds()
                                      .withTrimmedTop (ProjectTopView::height)
                                      .withTrimmedLeft (TrackListView::panelWidth)
                                      .withTrimmedBottom (root.projectView()->bottomPanel().getHeight()));

    // Frames drawn a moment apart: both lit, and different (the shaders run on time).
    const auto readFrame = [view]
    {
        // The optional tells "no frame yet" from a delivered one, since the callback comes while
        // the message loop runs. If none arrives in time, the caller gets an invalid image, which
        // counts as unlit and stops the test before pixels are compared.
        std::optional<juce::Image> frame;
        view->readBackNextFrame ([&frame] (juce::Image image) { frame = image; });
        EXPECT_TRUE (runUntil ([&frame] { return frame.has_value(); })) << "the view draws a frame";
        return frame.value_or (juce::Image());
    };
    const auto first = readFrame();
    runUntil ([] { return false; }, std::chrono::milliseconds (500));
    const auto later = readFrame();

    EXPECT_GT (litShare (first), 0.5);
    EXPECT_GT (litShare (later), 0.5);
    ASSERT_TRUE (first.isValid() && later.isValid());
    // Samples every seventh pixel in both directions, which is enough to notice movement and far
    // cheaper than comparing them all. Both loop conditions test the flag, so the first difference
    // ends the whole search.
    bool differs = false;
    for (int y = 0; y < first.getHeight() && ! differs; y += 7)
        for (int x = 0; x < first.getWidth() && ! differs; x += 7)
            differs = first.getPixelAt (x, y) != later.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "the picture moves";
}

TEST_F (RootViewTest, WithNoProjectTheStartPlaceholderOffersTheExampleAndOpensIt)
{
    makeProcessor();
    auto& root = showEditor();
    EXPECT_FALSE (root.showsEditor());
    EXPECT_EQ (root.renderView(), nullptr);
    const auto titles = root.exampleTitles();
    ASSERT_NE (std::find (titles.begin(), titles.end(), "VJ Set"), titles.end());

    // The example is chosen by its title, which the check above found among those on offer. The
    // pause gives the message loop time to finish what the click started.
    root.exampleClicked ("VJ Set");
    runUntil ([] { return false; }, std::chrono::milliseconds (100));
    EXPECT_TRUE (root.showsEditor());
    EXPECT_NE (root.renderView(), nullptr);
    EXPECT_EQ (root.recordButtonText(), "Record");
}

TEST_F (RootViewTest, TheLoadingOverlayCoversEverythingWhileTheServiceLoads)
{
    makeProcessor();
    openExample();
    auto& root = showEditor();
    auto* overlay = root.loadingOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_FALSE (overlay->isCovering());

    // The state is switched directly, without any request being made. The overlay is checked right
    // after it with no run of the message loop, so it has to react within setLoading.
    auto& state = processor->instance().globalState()->quorvelaAPI()->state();
    state.setLoading (true);
    EXPECT_TRUE (overlay->isCovering());
    EXPECT_EQ (overlay->getBounds(), root.getLocalBounds());
    // JUCE paints children in order, so the last child lies over all its siblings. A view added
    // after the overlay would show through on top of it.
    EXPECT_EQ (root.getChildComponent (root.getNumChildComponents() - 1), overlay);
    // Its indicator turns only while the window shows it: hiding the window stops it.
    EXPECT_TRUE (overlay->isSpinning());
    editor->setVisible (false);
    EXPECT_FALSE (overlay->isSpinning());
    editor->setVisible (true);
    EXPECT_TRUE (overlay->isSpinning());

    // Closing it only hides it; the next request shows it again.
    overlay->closeButton().triggerClick();
    // triggerClick only posts the click, so its effect has to be awaited. Closing clears the
    // loading state itself, and the overlay follows from that.
    EXPECT_TRUE (runUntil ([&] { return ! state.isLoading.get(); }));
    EXPECT_FALSE (overlay->isCovering());
}

TEST_F (RootViewTest, DisablingTheMainRendererLeavesAnEmptyArea)
{
    makeProcessor();
    openExample();
    auto& root = showEditor();
    // Both switches are checked without running the message loop, so the root view has to drop the
    // render view, and later make it again, inside set. The project stays open throughout.
    processor->instance().globalState()->skipDefaultRender.set (true);
    EXPECT_TRUE (root.showsEditor());
    EXPECT_EQ (root.renderView(), nullptr);
    processor->instance().globalState()->skipDefaultRender.set (false);
    EXPECT_NE (root.renderView(), nullptr);
}

TEST_F (RootViewTest, AStateFileThatCouldNotBeLoadedShowsADismissableMessage)
{
    // The broken file must be in place before the processor is made, because the load error is
    // already expected once the editor shows. The text is an object that is never closed and has
    // an unquoted key, so it cannot parse as JSON.
    const auto stateFile = home.applicationSupport() / "globalState.json";
    std::filesystem::create_directories (stateFile.parent_path());
    juce::File (stateFile.string()).replaceWithText ("{ not json");

    makeProcessor();
    auto& root = showEditor();
    ASSERT_TRUE (processor->instance().globalState()->loadError().has_value());
    EXPECT_EQ (root.message().toStdString(), *processor->instance().globalState()->loadError());
    root.dismissMessage();
    EXPECT_TRUE (root.message().isEmpty());
}

TEST_F (RootViewTest, ClosingTheEditorLeavesTheProjectAndTheRendererRunning)
{
    makeProcessor();
    openExample();
    showEditor();
    // Kept from before the editor goes, so the comparison below shows that the same project is
    // still open and not merely some project.
    const auto project = processor->instance().project();
    editor.reset();
    runUntil ([] { return false; }, std::chrono::milliseconds (100));
    EXPECT_EQ (processor->instance().project(), project);
    EXPECT_FALSE (processor->instance().globalState()->renderManager()->isStopped());
}

TEST_F (RootViewTest, AnExternalScreenHoldsTheInhibitionUntilItCloses)
{
    makeProcessor();
    openExample();
    auto& root = showEditor();
    // Reached through the processor and not the editor, so this reference stays usable after the
    // editor is reset below.
    auto& screens = processor->windowManager();

    root.externalScreenClicked();
    ASSERT_EQ (screens.externalWindows().size(), 1u);
    // An assertion ID of zero means that no inhibition is held, so a nonzero one here and zero
    // after the close show it being taken and given back.
    EXPECT_NE (screens.sleepManager().assertionID(), 0u);
    EXPECT_TRUE (processor->instance().appState()->displayingExternalScreen().get());

    // The screen outlives the editor.
    editor.reset();
    runUntil ([] { return false; }, std::chrono::milliseconds (100));
    ASSERT_EQ (screens.externalWindows().size(), 1u);

    screens.externalWindows().front()->closeButtonPressed();
    EXPECT_TRUE (runUntil ([&] { return screens.externalWindows().empty(); }));
    EXPECT_EQ (screens.sleepManager().assertionID(), 0u);
    EXPECT_FALSE (processor->instance().appState()->displayingExternalScreen().get());
}

TEST_F (RootViewTest, StopAfterRecordingShowsThePlaybackViewAndItsCloseRemovesIt)
{
    makeProcessor();
    openExample();
    auto& root = showEditor();
    // Without a recorder there is nothing to start or stop, so the test is skipped and not failed.
    if (processor->instance().videoRecorder() == nullptr)
        GTEST_SKIP() << "the instance has no recorder";

    root.recordClicked();
    ASSERT_TRUE (root.message().isEmpty()) << root.message();
    EXPECT_EQ (root.recordButtonText(), "Stop");
    // A few frames into the clip, however long the machine takes to render them.
    runUntil ([] { return false; }, std::chrono::milliseconds (700));
    ASSERT_TRUE (runUntil ([this] { return processor->instance().videoRecorder()->writtenFrames() >= 3; },
                           std::chrono::seconds (60)));

    root.recordClicked();
    EXPECT_EQ (root.recordButtonText(), "Record");
    ASSERT_TRUE (root.message().isEmpty()) << root.message();
    ASSERT_NE (root.playbackView(), nullptr);
    EXPECT_EQ (root.playbackView()->getBounds(), root.getLocalBounds());

    // playbackView returns a more general type, and only the concrete view has the close action.
    // If the cast fails, nothing is clicked and the wait below reports it by running out. The
    // removal is awaited because it need not happen inside the click.
    if (auto* playback = dynamic_cast<PlaybackView*> (root.playbackView()))
        playback->closeClicked();
    EXPECT_TRUE (runUntil ([&root] { return root.playbackView() == nullptr; }));
}

} // namespace
} // namespace qv
