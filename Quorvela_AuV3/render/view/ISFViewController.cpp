/*
 * On each render tick, picks the newest texture of the main renderer, or else of the lite one,
 * hands it to the view and moves a pending screenshot one step on. A capture can span several
 * ticks: the first queues a read-back, and that tick and later ones try to copy the pixels until
 * they arrive or the failures run out. A finished capture posts a thumbnail and the full image to
 * the main queue. The threads share renderers, project and view through atomic pointers and the
 * request through requestMutex; the remaining capture state has no lock and belongs to the render
 * thread.
 */
#include "render/view/ISFViewController.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLPlatform.h"
#include "project/ChainPreset.h"
#include "project/Project.h"
#include "render/gpu/GPUBuffer.h"
#include "render/loop/RenderManager.h"
#include "render/renderer/ISFLiteRenderer.h"
#include "render/renderer/ISFRenderer.h"
#include "render/view/BufferView.h"
#include "render/view/Screenshot.h"

#include <exception>
#include <string_view>
#include <utility>

namespace qv {

namespace {

// The capture id carried by a "takeChainScreenshot" object, when it is text.
std::optional<std::string> requestText (const std::any& object)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so the text
    // types can be tried in turn.
    if (const auto* text = std::any_cast<std::string> (&object))
        return *text;
    if (const auto* text = std::any_cast<std::string_view> (&object))
        return std::string (*text);
    if (const auto* text = std::any_cast<const char*> (&object); text != nullptr && *text != nullptr)
        return std::string (*text);
    return std::nullopt;
}

} // namespace

ISFViewController::ISFViewController (bool isMain, float offset, std::weak_ptr<NotificationCenter> notifications,
                                      MainQueue& mainQueue)
    : mainView (isMain),
      reach (offset),
      center (std::move (notifications)),
      queue (mainQueue),
      streamer (FrameReadBack::gpu())
{
}

ISFViewController::~ISFViewController()
{
    screenshotObserver.reset();
    if (GLPlatform::isCreated() && GLPlatform::shared().isCurrent())
        return;

    // The read-back buffers and fences belong to the engine's context: the render queue drops
    // them when the controller goes on another thread.
    auto leftover = std::shared_ptr<FrameReadBack> (std::move (streamer));
    renderQueue().async ([leftover]() mutable
    {
        GLPlatform::shared().makeCurrent();
        leftover.reset();
    });
}

void ISFViewController::useReadBack (std::unique_ptr<FrameReadBack> readBack)
{
    if (readBack != nullptr)
        streamer = std::move (readBack);
}

void ISFViewController::setup (std::shared_ptr<Project> newProject, std::shared_ptr<RenderManager> newManager,
                               std::shared_ptr<ISFRenderer> newRenderer, std::shared_ptr<ISFLiteRenderer> newLiteRenderer)
{
    project.store (newProject);
    manager.store (newManager);
    renderer.store (newRenderer);
    liteRenderer.store (newLiteRenderer);
    // The controller must already be owned by a shared_ptr here: otherwise weak is empty and the
    // posted task never subscribes. The same holds if the controller is gone by the time the task
    // runs.
    queue.post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->subscribe();
    });
}

void ISFViewController::subscribe()
{
    if (const auto loop = manager.load().lock())
        loop->subscribe (shared_from_this());
}

void ISFViewController::attachView (std::shared_ptr<BufferView> newView)
{
    view.store (std::move (newView));
    if (! mainView)
        flip.setDelegate (std::weak_ptr<FlipDelegate> (weak_from_this()));
}

void ISFViewController::viewDidAppear()
{
    if (const auto notifications = center.lock())
        screenshotObserver = notifications->addObserver (notifications::takeChainScreenshot,
                                                         [weak = weak_from_this()] (const std::any& object)
        {
            if (const auto self = weak.lock())
                self->captureScreenshot (object);
        });

    // Subscribes again because viewWillDisappear ended the subscription that setup made.
    queue.post ([weak = weak_from_this()]
    {
        if (const auto self = weak.lock())
            self->subscribe();
    });
}

void ISFViewController::viewWillDisappear()
{
    if (const auto loop = manager.load().lock())
        loop->unsubscribe (*this);
    // Stops new requests only: one already stored stays pending and is taken up once ticks resume.
    screenshotObserver.reset();
}

void ISFViewController::render()
{
    std::shared_ptr<FrameBuffer> buffer;
    if (const auto main = renderer.load().lock())
        buffer = main->latestTexture();
    // Covers both a main renderer that is gone and one that has no texture yet.
    if (buffer == nullptr)
        if (const auto lite = liteRenderer.load().lock())
            buffer = lite->latestTexture();

    if (const auto target = view.load())
        target->drawBuffer (buffer);

    // A copy, so the lock is not held during the capture and the id stays fixed for this tick even
    // if another request arrives. Without a frame or a living project the request just waits, and
    // no failure is counted.
    const auto request = pendingCapture();
    if (request.has_value() && buffer != nullptr && ! project.load().expired())
        captureFrame (buffer, request->id);
}

void ISFViewController::updateFlip (float horizontalScale, float verticalScale, float horizontalShift)
{
    // Loaded once, so all three values reach the same view even if another is attached meanwhile.
    if (const auto target = view.load())
    {
        target->setScaleH (verticalScale);
        target->setScaleW (horizontalScale);
        target->setTranslateX (horizontalShift);
    }
}

void ISFViewController::captureScreenshot (const std::any& object)
{
    auto text = requestText (object);
    if (! text.has_value())
        return;
    {
        const std::lock_guard guard (requestMutex);
        // Replacing the id does not restart a read-back already queued; its pixels then go to the
        // newer id.
        wantsImage = Capture { *text };
    }
    consoleLine ("Received screenshot request for id: " + *text);
}

std::optional<ISFViewController::Capture> ISFViewController::pendingCapture() const
{
    const std::lock_guard guard (requestMutex);
    return wantsImage;
}

void ISFViewController::captureFrame (const std::shared_ptr<FrameBuffer>& buffer, const std::string& captureId)
{
    // One frame is queued per capture. Later ticks skip this block and only try the copy, so a
    // slow read is not started over with each new frame.
    if (! waitingForGPU)
    {
        const auto* frame = dynamic_cast<const GPUBuffer*> (buffer.get());
        if (frame == nullptr)
        {
            screenshotFailed();
            return;
        }
        try
        {
            streamer->queue (*frame);
        }
        catch (const std::exception& error)
        {
            consoleLine (error.what());
            screenshotFailed();
            return;
        }
        // The read-back keeps the size of the frame it started with, whatever later frames are.
        queuedWidth = frame->width();
        queuedHeight = frame->height();
        waitingForGPU = true;
    }

    // Four bytes per pixel: 1920 × 1080 needs 8,294,400. Widening before multiplying keeps large
    // sizes from overflowing int.
    bitmap.resize (static_cast<std::size_t> (queuedWidth) * static_cast<std::size_t> (queuedHeight) * 4);
    PixelStreamer::Copy result = PixelStreamer::Copy::notReady;
    try
    {
        result = streamer->copyNewest (bitmap, queuedWidth, queuedHeight);
    }
    catch (const std::exception& error)
    {
        // The result is still notReady here, so the check below counts this failure, once.
        consoleLine (error.what());
    }

    // Whether the pixels arrived is the streamer's word: a frame of transparent black is a frame.
    if (result != PixelStreamer::Copy::copied)
    {
        // A read that is merely unfinished counts as a failure too, so the limit also bounds how
        // many ticks a capture may wait.
        screenshotFailed();
        return;
    }
    finishCapture (captureId);
}

void ISFViewController::finishCapture (const std::string& captureId)
{
    // Rows arrive bottom first, so the image is turned upright before the thumbnail is made from
    // it.
    auto full = Screenshot::upright (bitmap, queuedWidth, queuedHeight);
    const auto small = Screenshot::thumbnail (full, thumbnailSize);

    {
        // A request that came in while this one was read back stays for its own capture.
        const std::lock_guard guard (requestMutex);
        if (wantsImage.has_value() && wantsImage->id == captureId)
            wantsImage.reset();
    }
    // Lets the next request queue a frame of its own.
    waitingForGPU = false;
    failures = 0;
    bitmap = {};
    streamer->clear();

    auto picture = std::make_shared<ProjectImage>();
    picture->width = full.width;
    picture->height = full.height;
    // Moved out only now, since the thumbnail had to be made from these pixels first.
    picture->rgba = std::move (full.rgba);

    // Without PNG text only the preset's thumbnail is skipped; the project still gets the full
    // image. The task owns its text and id, so it does not need the controller.
    if (auto text = Screenshot::pngBase64 (small))
        queue.post ([text = std::move (*text), captureId]
        {
            ChainImageManager::saveImage (text, captureId);
        });
    queue.post ([weak = project.load(), picture = std::shared_ptr<const ProjectImage> (std::move (picture))]
    {
        if (const auto owner = weak.lock())
            owner->setImage (picture);
    });
}

void ISFViewController::screenshotFailed()
{
    // With a limit of 33, failures 1 to 32 leave the request pending for another try and the next
    // one drops it.
    ++failures;
    if (failures >= maximumFailedScreenshots)
        clearRequest();
}

// Resets the whole capture, not just the request: a waitingForGPU left true would make the next
// request skip queueing and look for a read that was cleared.
void ISFViewController::clearRequest()
{
    {
        const std::lock_guard guard (requestMutex);
        wantsImage.reset();
    }
    waitingForGPU = false;
    failures = 0;
    bitmap = {};
    streamer->clear();
}

} // namespace qv
