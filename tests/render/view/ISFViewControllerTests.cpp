/*
 * Drives a view controller with real renderers and checks which frame its view is asked to draw,
 * and how a screenshot request turns into a preset thumbnail and a project preview. A recording
 * view stands at the output end, and in some tests a scripted read-back replaces the GPU one so
 * that a capture can be held unfinished. Rendering and ticks run on the render thread, while
 * results reach the project through the fixture's own main queue. The usual order is therefore set
 * up, render frames, request a capture, tick, pump the main queue, then check. One test hands the
 * ticking to a RenderManager instead.
 */
#include "ViewTestSupport.h"
#include "project/presets/PresetTestSupport.h"
#include "support/RenderQueue.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/files/FileURL.h"
#include "project/ChainPreset.h"
#include "project/ChainPresetFiles.h"
#include "project/Project.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/loop/RenderManager.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/renderer/ISFLiteRenderer.h"
#include "render/renderer/ISFRenderer.h"
#include "render/view/BufferView.h"
#include "render/view/ISFViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// A view that remembers what it was asked to draw and how to place it.
class RecordingView final : public BufferView
{
public:
    // Ticks call this on the render thread while a test may be reading the count on its own, hence
    // the lock. A null buffer is stored too, so a request to draw nothing still counts.
    void drawBuffer (std::shared_ptr<FrameBuffer> buffer) override
    {
        const std::lock_guard guard (mutex);
        drawn.push_back (std::move (buffer));
    }
    void setScaleH (float value) override { calls.push_back ("scaleH " + std::to_string (value)); }
    void setScaleW (float value) override { calls.push_back ("scaleW " + std::to_string (value)); }
    void setTranslateX (float value) override { calls.push_back ("translateX " + std::to_string (value)); }

    std::size_t drawCount() const
    {
        const std::lock_guard guard (mutex);
        return drawn.size();
    }
    // Null means either that nothing was ever drawn or that the last request carried no frame.
    // Compare drawCount before and after a tick to tell the two apart.
    std::shared_ptr<FrameBuffer> lastDrawn() const
    {
        const std::lock_guard guard (mutex);
        return drawn.empty() ? nullptr : drawn.back();
    }

    // Not covered by the mutex: the flip buttons are pressed on the test thread, which is also the
    // one that reads this list.
    std::vector<std::string> calls;

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<FrameBuffer>> drawn;
};

// A read-back that finishes only when the test says so, with the pixels the test gives.
class ScriptedReadBack final : public FrameReadBack
{
public:
    // Shared between the test and the read-back, because the controller takes sole ownership of
    // the read-back itself. The counters are atomic since ticks change them on the render thread
    // while the test thread reads them.
    struct Script
    {
        std::atomic<int> queued { 0 };
        std::atomic<int> cleared { 0 };
        std::atomic<bool> ready { false };
        // A plain vector, so fill it before setting ready: the atomic store makes the pixels
        // visible to the render thread that sees ready as true.
        std::vector<std::uint8_t> pixels;
        std::atomic<int> askedWidth { 0 };
        std::atomic<int> askedHeight { 0 };
    };

    explicit ScriptedReadBack (std::shared_ptr<Script> shared) : script (std::move (shared)) {}

    void queue (const GPUBuffer&) override { ++script->queued; }
    // The size asked for is noted before the ready check, so an unfinished attempt records it as
    // well. The copy takes its length from the script's pixels and not from the destination, so
    // the script must hold no more than width x height x 4 bytes, for example 192 for 8 x 6.
    PixelStreamer::Copy copyNewest (std::span<std::uint8_t> destination, int width, int height) override
    {
        script->askedWidth = width;
        script->askedHeight = height;
        if (! script->ready)
            return PixelStreamer::Copy::notReady;
        std::copy (script->pixels.begin(), script->pixels.end(), destination.begin());
        return PixelStreamer::Copy::copied;
    }
    // Only counts the call. The script's ready flag and pixels stay as the test left them.
    void clear() override { ++script->cleared; }

private:
    std::shared_ptr<Script> script;
};

RenderSize frameSize (int width, int height)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

// A controller over a main and a lite renderer, both on an empty project, driven tick by tick
// on the render queue; the main queue is the test's own.
class ViewControllerTest : public ::testing::Test
{
protected:
    // The shared size is 8 x 6 and the lite renderer's 4 x 4, so frames of the two renderers
    // differ in size. The main renderer gets no project here: it stays without a frame until
    // renderFrames attaches it.
    ViewControllerTest()
    {
        setSharedRenderSize (frameSize (8, 6));
        lite->setSize (frameSize (4, 4));
        lite->setProject (project);
    }

    ~ViewControllerTest() override
    {
        // Runs in every test, including those whose view never appeared or has already left, so
        // the controller must accept the call in each of those states.
        controller->viewWillDisappear();
        onRenderQueue ([&] {
            // The renderers let go of their projects and the controller goes while the GL context
            // is current, since what they release may include GL objects.
            GLPlatform::shared().makeCurrent();
            main->attach (nullptr, nullptr);
            lite->setProject (nullptr);
            controller.reset();
            return 0;
        });
        // Runs what is still waiting on the main queue while the fixture's members exist, before
        // the shared size is put back for the next test.
        mainQueue.pump();
        setSharedRenderSize (previousSize);
    }

    void setUpController (bool withMain, bool withLite)
    {
        // The null second argument is the place of the render manager. Without one no loop drives
        // the controller, so draws happen only through tick and their number is exact.
        controller->setup (project, nullptr, withMain ? main : nullptr, withLite ? lite : nullptr);
        controller->attachView (view);
        // Work that setup and attachView left on the main queue is done before the test goes on,
        // so it can't mix with what the test pumps later.
        mainQueue.pump();
    }

    // Render thread: the renderers make their frames (the main one only when attached).
    void renderFrames (bool mainFrame, bool liteFrame)
    {
        onRenderThread ([&] {
            if (mainFrame)
            {
                // Attaching here and not in the fixture's constructor is what lets a test have a
                // main renderer that has not made a frame yet.
                main->attach (project, nullptr);
                main->render();
            }
            if (liteFrame)
                lite->render();
            GPUBufferPool::shared().endFrame();
            return 0;
        });
    }

    // Render thread: replaces the main renderer's frame pixels with one colour.
    void paintMainFrame (Pixel colour)
    {
        // Uploads into the existing buffer, so latestTexture still returns the same object with
        // new pixels. Call it after renderFrames, as it needs a frame to paint.
        onRenderThread ([&] {
            auto* frame = dynamic_cast<GPUBuffer*> (main->latestTexture().get());
            EXPECT_NE (frame, nullptr);
            frame->upload (solidPixels (frame->width(), frame->height(), colour));
            return 0;
        });
    }

    // One tick of the controller, as the render loop runs it.
    void tick()
    {
        onRenderThread ([&] {
            controller->render();
            // Waits until the GPU has finished the commands of this tick, so a read-back queued in
            // it is not still running when the next tick asks for its pixels.
            glFinish();
            return 0;
        });
    }

    // Replaces the read-back of the current controller only; a controller made later in the test
    // has its own again.
    std::shared_ptr<ScriptedReadBack::Script> scriptReadBack()
    {
        auto script = std::make_shared<ScriptedReadBack::Script>();
        controller->useReadBack (std::make_unique<ScriptedReadBack> (script));
        return script;
    }

    // Member initialisers run before the constructor body, so this holds the size from before the
    // fixture changed it.
    RenderSize previousSize = sharedRenderSize();
    MainQueue mainQueue;
    std::shared_ptr<NotificationCenter> notifications = std::make_shared<NotificationCenter>();
    std::shared_ptr<Project> project = Project::make();
    std::shared_ptr<ISFRenderer> main = std::make_shared<ISFRenderer>();
    std::shared_ptr<ISFLiteRenderer> lite = std::make_shared<ISFLiteRenderer>();
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
    // Must stay below notifications and mainQueue, which its initialiser uses. The false makes it
    // the controller of an output view; a main view's passes true.
    std::shared_ptr<ISFViewController> controller
        = std::make_shared<ISFViewController> (false, 0.0f, notifications, mainQueue);
};

TEST_F (ViewControllerTest, DrawsTheMainFrameElseTheLiteFrameElseNone)
{
    enum class Expect { mainFrame, liteFrame, none };
    struct Case
    {
        const char* label;
        bool withMain, mainFrame, withLite, liteFrame;
        Expect expect;
    };
    const std::vector<Case> cases {
        { "both have frames", true, true, true, true, Expect::mainFrame },
        { "main without a frame yet", true, false, true, true, Expect::liteFrame },
        { "no main renderer", false, false, true, true, Expect::liteFrame },
        { "lite without a frame", false, false, true, false, Expect::none },
        { "no renderer at all", false, false, false, false, Expect::none },
    };
    for (const auto& each : cases)
    {
        // New renderers for each case, since a frame left over from the case before would be drawn
        // where none is expected.
        main = std::make_shared<ISFRenderer>();
        lite = std::make_shared<ISFLiteRenderer>();
        lite->setSize (frameSize (4, 4));
        lite->setProject (project);
        setUpController (each.withMain, each.withLite);
        renderFrames (each.mainFrame, each.liteFrame);

        // The view is kept across the cases, so the count is compared with its value before the
        // tick and not with 1.
        const auto before = view->drawCount();
        tick();
        ASSERT_EQ (view->drawCount(), before + 1) << each.label << ": the view is asked to draw on every tick";
        const auto expected = each.expect == Expect::mainFrame ? main->latestTexture()
                              : each.expect == Expect::liteFrame ? lite->latestTexture()
                                                                 : nullptr;
        EXPECT_EQ (view->lastDrawn(), expected) << each.label;
        if (each.expect != Expect::none)
        {
            // Without this, a renderer that failed to make a frame would pass the comparison above
            // with null on both sides.
            EXPECT_NE (expected, nullptr) << each.label;
        }
    }
}

TEST_F (ViewControllerTest, TheFlipButtonsOfAnOutputViewReachItsView)
{
    setUpController (true, false);
    controller->flipController().splitLeft();
    controller->flipController().toggleFlipH();
    ASSERT_EQ (view->calls.size(), 6u);
    // Only the last three calls are compared, as they carry both presses together: the width scale
    // has size 2 from the split and a minus sign from the mirroring, while the height scale stays
    // 1.
    EXPECT_EQ (std::vector (view->calls.begin() + 3, view->calls.end()),
               (std::vector<std::string> { "scaleH 1.000000", "scaleW -2.000000", "translateX 0.500000" }));

    // A main view has no overlay: its controller is no flip delegate.
    auto mainView = std::make_shared<RecordingView>();
    auto mainController = std::make_shared<ISFViewController> (true, 0.0f, notifications, mainQueue);
    mainController->attachView (mainView);
    mainController->flipController().toggleFlipV();
    EXPECT_TRUE (mainView->calls.empty());
}

TEST_F (ViewControllerTest, AShownViewHearsOnlyTextScreenshotRequests)
{
    setUpController (true, false);
    notifications->post (notifications::takeChainScreenshot, std::string ("before showing"));
    EXPECT_FALSE (controller->pendingCapture().has_value());

    controller->viewDidAppear();
    struct Case
    {
        const char* label;
        std::any object;
        std::optional<std::string> pending;
    };
    // The rows build on each other: a request stays pending into the next row, so their order
    // matters. The last row expects the id that the row before it stored.
    const std::vector<Case> cases {
        { "a number", std::any (42), std::nullopt },
        { "nothing", std::any(), std::nullopt },
        { "a string", std::any (std::string ("file:///a.json")), "file:///a.json" },
        { "a C string replaces it", std::any (static_cast<const char*> ("file:///b.json")), "file:///b.json" },
        { "a number leaves it", std::any (1.5), "file:///b.json" },
    };
    for (const auto& each : cases)
    {
        ::testing::internal::CaptureStderr();
        notifications->post (notifications::takeChainScreenshot, each.object);
        const auto printed = ::testing::internal::GetCapturedStderr();
        const auto pending = controller->pendingCapture();
        EXPECT_EQ (pending.has_value() ? std::optional (pending->id) : std::nullopt, each.pending) << each.label;
        // The label decides whether a log line is expected: "a string" and "a C string replaces
        // it" contain the word, the other three do not. A row labelled this way must also have a
        // pending id, because the expected text reads it.
        const bool stored = std::string (each.label).find ("string") != std::string::npos;
        EXPECT_EQ (printed, stored ? "Received screenshot request for id: " + *each.pending + "\n" : "") << each.label;
    }

    controller->viewWillDisappear();
    notifications->post (notifications::takeChainScreenshot, std::string ("after hiding"));
    // Hiding the view stops new requests from arriving but keeps the one already pending.
    EXPECT_EQ (controller->pendingCapture()->id, "file:///b.json");
}

TEST_F (ViewControllerTest, ACaptureWaitsForAFrameAndALiveProject)
{
    const auto script = scriptReadBack();
    setUpController (true, false);
    controller->captureScreenshot (std::string ("file:///x.json"));

    tick(); // no frame yet
    EXPECT_EQ (script->queued.load(), 0);

    renderFrames (true, false);
    auto keptFrame = main->latestTexture();
    // The next tick finds no project only if the renderers and the controller, which were all
    // given it, hold no owning reference to it.
    project.reset();
    tick(); // the project is gone
    EXPECT_EQ (script->queued.load(), 0);
    // A missing frame or project postpones the request; it does not drop it.
    EXPECT_TRUE (controller->pendingCapture().has_value());
    // If this is the last reference, the buffer is released on the render thread, where the GL
    // context is current.
    onRenderThread ([&] { keptFrame.reset(); return 0; });
}

TEST_F (ViewControllerTest, ASecondRequestTakesOverTheReadBackInFlight)
{
    const auto script = scriptReadBack();
    setUpController (true, false);
    renderFrames (true, false);

    controller->captureScreenshot (std::string ("file:///first.json"));
    for (int i = 0; i < 5; ++i)
        tick();
    // The script is never ready, so each tick counts one failure, including the first, which
    // queues the read and already asks for its result.
    EXPECT_EQ (controller->failedScreenshotCount(), 5);

    controller->captureScreenshot (std::string ("file:///second.json"));
    EXPECT_EQ (controller->pendingCapture()->id, "file:///second.json");
    renderFrames (true, false); // a newer frame: the read already queued is not restarted
    tick();
    EXPECT_EQ (script->queued.load(), 1);
    // The new request inherits the count, going from 5 to 6, and so has 27 failures left before
    // the thirty-third drops it.
    EXPECT_EQ (controller->failedScreenshotCount(), 6);
}

TEST_F (ViewControllerTest, AFrameSizeChangeDuringTheReadBackKeepsTheQueuedSize)
{
    const auto script = scriptReadBack();
    setUpController (true, false);
    renderFrames (true, false);
    controller->captureScreenshot (std::string ("file:///resized.json"));
    // Queues the read while the frame is 8 x 6 and fails once, which leaves it in flight across
    // the size change below.
    tick();

    setSharedRenderSize (frameSize (12, 10));
    renderFrames (true, false);
    script->pixels = solidPixels (8, 6, { 10, 20, 30, 255 });
    script->ready = true;
    tick();
    mainQueue.pump();

    EXPECT_FALSE (controller->pendingCapture().has_value());
    // The frame is 12 x 10 by now, but the queued read holds 8 x 6 pixels. Asking with the new
    // size would expect 480 bytes where there are 192.
    EXPECT_EQ (script->askedWidth.load(), 8);
    EXPECT_EQ (script->askedHeight.load(), 6);
    const auto preview = project->image().get();
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->width, 8);
    EXPECT_EQ (preview->rgba, solidPixels (8, 6, { 10, 20, 30, 255 }));
}

TEST_F (ViewControllerTest, TheThirtyThirdFailedReadBackDropsTheRequest)
{
    const auto script = scriptReadBack();
    setUpController (true, false);
    renderFrames (true, false);
    controller->captureScreenshot (std::string ("file:///never.json"));

    // The limit is 33, so these 32 ticks bring the count to one short of it and the request must
    // survive.
    for (int i = 0; i < ISFViewController::maximumFailedScreenshots - 1; ++i)
        tick();
    EXPECT_TRUE (controller->pendingCapture().has_value());
    EXPECT_EQ (controller->failedScreenshotCount(), 32);
    EXPECT_EQ (script->cleared.load(), 0);

    tick();
    EXPECT_FALSE (controller->pendingCapture().has_value());
    EXPECT_EQ (controller->failedScreenshotCount(), 0);
    EXPECT_EQ (script->cleared.load(), 1);
    // setUpController has already emptied the queue, so a result of 0 shows that none of the ticks
    // posted any work.
    EXPECT_EQ (mainQueue.pump(), 0) << "nothing is saved";

    // The next request starts a read of its own.
    controller->captureScreenshot (std::string ("file:///again.json"));
    tick();
    // Dropping a request also gives up its read, so this one is queued afresh. A request that
    // merely replaces a pending one leaves the count at 1.
    EXPECT_EQ (script->queued.load(), 2);
}

TEST_F (ViewControllerTest, FailuresCountedDirectlyDropTheRequestAtTheThirtyThird)
{
    // No renderer or read-back is set up: the count and the limit are tested on their own by
    // calling screenshotFailed, on the render thread as a tick would.
    controller->captureScreenshot (std::string ("file:///direct.json"));
    onRenderThread ([&] {
        for (int i = 0; i < 32; ++i)
            controller->screenshotFailed();
        return 0;
    });
    EXPECT_TRUE (controller->pendingCapture().has_value());
    onRenderThread ([&] { controller->screenshotFailed(); return 0; });
    EXPECT_FALSE (controller->pendingCapture().has_value());
    EXPECT_EQ (controller->failedScreenshotCount(), 0);
}

// The whole road through the GPU read-back: the preset file gets a 16 x 16 thumbnail of the
// frame and the project the frame itself, upright, whatever its colour.
TEST_F (ViewControllerTest, ACapturedFrameBecomesThumbnailAndPreview)
{
    struct Case
    {
        const char* label;
        Pixel colour;
    };
    for (const auto& each : { Case { "red", { 255, 0, 0, 255 } }, Case { "transparent black", { 0, 0, 0, 0 } } })
    {
        TemporaryDocuments documents;
        const auto file = documents.folder.path / "Shot.json";
        // The preset has to exist on disk first, because the capture adds its thumbnail to the
        // file that the request names.
        ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("Shot"), false, std::nullopt, false), file);

        controller = std::make_shared<ISFViewController> (false, 0.0f, notifications, mainQueue);
        setUpController (true, false);
        renderFrames (true, false);
        paintMainFrame (each.colour);
        controller->viewDidAppear();
        mainQueue.pump();

        ::testing::internal::CaptureStderr();
        notifications->post (notifications::takeChainScreenshot, fileURL (file));
        int ticks = 0;
        // The number of ticks a GPU read needs is not fixed, so this polls up to the failure
        // limit. At that limit the request is dropped as well, so an empty pendingCapture alone
        // does not prove success; the log and the images checked below do.
        while (controller->pendingCapture().has_value() && ticks < ISFViewController::maximumFailedScreenshots)
        {
            tick();
            ++ticks;
        }
        mainQueue.pump();
        // Read only after the pump, so that messages from both the ticks and the main queue work
        // are included.
        const auto printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE (controller->pendingCapture().has_value()) << each.label;
        // Matters for transparent black, where every byte is zero: such a frame is a valid picture
        // and must not be taken for a read without data.
        EXPECT_EQ (printed.find ("GOT ZERO DATA"), std::string::npos) << each.label;
        EXPECT_NE (printed.find ("Saved image"), std::string::npos) << each.label << ": " << printed;

        const auto preview = project->image().get();
        ASSERT_NE (preview, nullptr) << each.label;
        EXPECT_EQ (preview->width, 8);
        EXPECT_EQ (preview->height, 6);
        EXPECT_EQ (preview->rgba, solidPixels (8, 6, each.colour)) << each.label;

        const auto preset = ChainPresetFiles::readPresetFile (file);
        ASSERT_NE (preset, nullptr);
        const auto thumbnail = preset->localThumbnailImage();
        ASSERT_TRUE (thumbnail.has_value()) << each.label;
        EXPECT_EQ (thumbnail->width, ISFViewController::thumbnailSize);
        EXPECT_EQ (thumbnail->height, ISFViewController::thumbnailSize);
        // The 8 x 6 frame has to fill the square thumbnail completely. Bars or a border would show
        // up as pixels of another colour.
        EXPECT_EQ (thumbnail->rgba, solidPixels (16, 16, each.colour)) << each.label;

        controller->viewWillDisappear();
        // Both cases use the same project, so a preview left from red could hide that the second
        // case stored none.
        project->setImage (nullptr);
    }
}

TEST_F (ViewControllerTest, ASubscribedControllerIsDrivenByTheLoopUntilItLeavesTheScreen)
{
    auto manager = std::make_shared<RenderManager>();
    controller->setup (project, manager, nullptr, lite);
    controller->attachView (view);
    mainQueue.pump();
    controller->viewDidAppear();
    mainQueue.pump(); // a second subscription of the same controller changes nothing

    // Keeps the main queue running while it waits, for at most five seconds. No frames are
    // rendered by hand here; the view is asked to draw on each tick even when there is none.
    EXPECT_TRUE (mainQueue.pumpUntil ([&] { return view->drawCount() >= 3; }, 5s));
    controller->viewWillDisappear();
    // The controller was the manager's only subscriber, so the loop must have stopped by the time
    // viewWillDisappear returns.
    EXPECT_TRUE (manager->isStopped());
    const auto after = view->drawCount();
    // Leaves a loop that is still running enough time to draw again, which would raise the count
    // above the value just taken.
    std::this_thread::sleep_for (100ms);
    EXPECT_EQ (view->drawCount(), after);
}

} // namespace
} // namespace qv::test
