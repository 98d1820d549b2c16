#pragma once

#include "platform/coding/Uuid.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "render/loop/RenderSubscriber.h"
#include "render/view/FlipController.h"
#include "render/view/FrameReadBack.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class BufferView;
class FrameBuffer;
class ISFLiteRenderer;
class ISFRenderer;
class Project;
class RenderManager;

// Behind every on-screen picture of the engine (the plug-in window's render view, the chain
// previews, the external screens): a render subscriber that on each tick draws the newest frame
// of its main renderer, or else of its lite renderer, into its buffer view, and captures a
// screenshot of a frame when "takeChainScreenshot" asks for one. Views that are not main carry
// the flip and split overlay, whose transform this controller applies to its view.
// Main thread for set-up and appearance; render thread for render and the capture.
class ISFViewController final : public RenderSubscriber,
                                public FlipDelegate,
                                public std::enable_shared_from_this<ISFViewController>
{
public:
    // Read-back attempts a screenshot request survives: the 33rd failure drops it.
    static constexpr int maximumFailedScreenshots = 33;
    // Size of the thumbnail stored in the chain preset, in pixels.
    static constexpr int thumbnailSize = 16;

    // A pending screenshot request: the file URL text of the chain preset that wants it.
    struct Capture
    {
        std::string id;
    };

    // The controller observes "takeChainScreenshot" on the instance's notification centre.
    explicit ISFViewController (bool isMain = false, float offset = 0.0f,
                                std::weak_ptr<NotificationCenter> notifications = {},
                                MainQueue& mainQueue = MainQueue::shared());
    ~ISFViewController() override;

    // Main thread, before the first capture: the read-back in place of the GPU streamer (tests
    // choose when its reads finish).
    void useReadBack (std::unique_ptr<FrameReadBack> readBack);

    bool isMain() const noexcept { return mainView; }
    // How far the view reaches beyond each edge of its container, in points (80 for previews).
    float offset() const noexcept { return reach; }

    // Main thread: holds the four weakly (either renderer may be null), then subscribes to the
    // manager on the main queue.
    void setup (std::shared_ptr<Project> project, std::shared_ptr<RenderManager> manager,
                std::shared_ptr<ISFRenderer> renderer, std::shared_ptr<ISFLiteRenderer> liteRenderer);

    // Main thread: the view to draw into (the "view did load" step), or null when the view
    // goes away. For a view that is not main the controller becomes its flip controller's delegate.
    void attachView (std::shared_ptr<BufferView> view);

    // Main thread: the view came on screen (observes "takeChainScreenshot", subscribes on the
    // main queue) or is about to leave it (unsubscribes, stops observing).
    void viewDidAppear();
    void viewWillDisappear();

    FlipController& flipController() noexcept { return flip; }

    // RenderSubscriber.
    Uuid id() const override { return identity; }
    void render() override;

    // FlipDelegate: vertical scale, then horizontal scale, then shift, to the view.
    void updateFlip (float horizontalScale, float verticalScale, float horizontalShift) override;

    // Any thread: stores the request (replacing an earlier one) when the object is a string.
    void captureScreenshot (const std::any& object);

    // Render thread: one failed read-back of the pending request.
    void screenshotFailed();

    // For tests: the pending request and the failure count (render thread or quiescent).
    std::optional<Capture> pendingCapture() const;
    int failedScreenshotCount() const noexcept { return failures; }

private:
    void captureFrame (const std::shared_ptr<FrameBuffer>& buffer, const std::string& captureId);
    void clearRequest();
    void subscribe();
    void finishCapture (const std::string& captureId);

    const Uuid identity = Uuid::random();
    const bool mainView;
    const float reach;
    std::weak_ptr<NotificationCenter> center;
    MainQueue& queue;
    FlipController flip;

    // Set on the main thread, read by render on the render thread.
    std::atomic<std::weak_ptr<Project>> project;
    std::atomic<std::weak_ptr<RenderManager>> manager;
    std::atomic<std::weak_ptr<ISFRenderer>> renderer;
    std::atomic<std::weak_ptr<ISFLiteRenderer>> liteRenderer;
    std::atomic<std::shared_ptr<BufferView>> view;
    NotificationCenter::Token screenshotObserver;

    mutable std::mutex requestMutex;
    std::optional<Capture> wantsImage;

    // Render thread. The read-back's GL objects are dropped on the render queue.
    std::unique_ptr<FrameReadBack> streamer;
    std::vector<std::uint8_t> bitmap;
    int queuedWidth = 0;
    int queuedHeight = 0;
    int failures = 0;
    bool waitingForGPU = false;
};

} // namespace qv
