/*
 * Passes frames from the render thread to the view's GL thread through two slots under one mutex:
 * pending, the newest frame not yet drawn, and shown, the last one taken for drawing. drawBuffer
 * fences a frame and replaces pending; drawLatest moves pending into shown, or draws shown again
 * when nothing new came. Fencing, drawing and letting go of frames happen outside the lock, so
 * neither thread waits for the other's GL work.
 */
#include "render/view/FrameViewBridge.h"

#include "render/gpu/GPUBuffer.h"
#include "render/view/FencedFrame.h"
#include "render/view/FrameDrawer.h"

#include <utility>

namespace qv {

FrameViewBridge::FrameViewBridge (std::function<void()> newFrameArrived)
    : arrived (std::move (newFrameArrived))
{
}

// The frames still held hand their fences to the render queue when no context is current here.
FrameViewBridge::~FrameViewBridge() = default;

void FrameViewBridge::drawBuffer (std::shared_ptr<FrameBuffer> buffer)
{
    auto gpu = std::dynamic_pointer_cast<const GPUBuffer> (std::move (buffer));
    if (gpu == nullptr)
        return;

    {
        // The frame already on its way or on screen again: nothing new to draw.
        const std::lock_guard guard (mutex);
        if ((shown != nullptr && &shown->buffer() == gpu.get()) || (pending != nullptr && &pending->buffer() == gpu.get()))
            return;
    }

    // If fencing throws, pending is still untouched and the view keeps its frame.
    auto frame = std::make_shared<const FencedFrame> (std::move (gpu));
    std::shared_ptr<const FencedFrame> replaced;
    {
        const std::lock_guard guard (mutex);
        replaced = std::exchange (pending, std::move (frame));
        ++received;
    }
    // The frame that was never shown dies here, outside the lock.
    replaced.reset();
    // Called with the mutex free, so the callback may call transform or framesReceived without a
    // deadlock.
    if (arrived)
        arrived();
}

void FrameViewBridge::setScaleH (float verticalScale)
{
    const std::lock_guard guard (mutex);
    placement.scaleH = verticalScale;
}

void FrameViewBridge::setScaleW (float horizontalScale)
{
    const std::lock_guard guard (mutex);
    placement.scaleW = horizontalScale;
}

void FrameViewBridge::setTranslateX (float horizontalShift)
{
    const std::lock_guard guard (mutex);
    placement.translateX = horizontalShift;
}

FrameTransform FrameViewBridge::transform() const
{
    const std::lock_guard guard (mutex);
    return placement;
}

bool FrameViewBridge::drawLatest (FrameDrawer& drawer, int viewportWidth, int viewportHeight)
{
    std::shared_ptr<const FencedFrame> frame;
    std::shared_ptr<const FencedFrame> previous;
    FrameTransform now;
    {
        const std::lock_guard guard (mutex);
        // The move leaves pending null, so the next repaint finds nothing new and keeps shown.
        if (pending != nullptr)
            previous = std::exchange (shown, std::move (pending));
        // This extra reference keeps the texture out of its pool while the draw runs unlocked.
        frame = shown;
        now = placement;
    }
    previous.reset();

    if (frame == nullptr)
    {
        FrameDrawer::clear (viewportWidth, viewportHeight);
        return false;
    }

    frame->waitOnGPU();
    const auto& buffer = frame->buffer();
    drawer.draw (buffer.texture(), buffer.width(), buffer.height(), now, viewportWidth, viewportHeight);
    return true;
}

void FrameViewBridge::releaseFrames()
{
    // Declared outside the block so that the frames are destroyed after the mutex is released.
    std::shared_ptr<const FencedFrame> dropPending;
    std::shared_ptr<const FencedFrame> dropShown;
    {
        const std::lock_guard guard (mutex);
        dropPending = std::move (pending);
        dropShown = std::move (shown);
    }
}

unsigned long long FrameViewBridge::framesReceived() const
{
    const std::lock_guard guard (mutex);
    return received;
}

} // namespace qv
