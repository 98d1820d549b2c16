#include "render/output/FrameReadbackOutput.h"

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/PixelStreamer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qv {

FrameReadbackOutput::FrameReadbackOutput (std::vector<std::shared_ptr<FrameSink>> frameSinks)
    : sinks (std::move (frameSinks))
{
    if (std::ranges::any_of (sinks, [] (const auto& sink) { return sink == nullptr; }))
        throw std::invalid_argument ("A frame read-back sink cannot be null.");
    wanting.reserve (sinks.size());
}

FrameReadbackOutput::~FrameReadbackOutput()
{
    if (streamer == nullptr && drawnFence.get() == nullptr)
        return;
    // The pixel buffers and fences belong to the shared context, current only on the render queue.
    if (GLPlatform::isCreated() && GLPlatform::shared().isCurrent())
    {
        streamer.reset();
        drawnFence.reset();
    }
    else
    {
        renderQueue().async ([leftover = std::shared_ptr<PixelStreamer> (std::move (streamer)),
                              fence = std::make_shared<GLFence> (std::move (drawnFence))] () mutable {
            GLPlatform::shared().makeCurrent();
            leftover.reset();
            fence.reset();
        });
    }
}

bool FrameReadbackOutput::wantsFrame()
{
    if (std::ranges::any_of (sinks, [] (const auto& sink) { return sink->wantsFrames(); }))
        return true;
    forgetInFlight();
    return false;
}

void FrameReadbackOutput::forgetInFlight()
{
    if (streaming)
        streamer->clear();
    streaming = false;
    drawn.reset();
    drawnFence.reset();
    handedFrame = false;
}

bool FrameReadbackOutput::findWanting()
{
    wanting.clear();
    for (const auto& sink : sinks)
        if (sink->wantsFrames())
            wanting.push_back (sink.get());
    if (! wanting.empty())
        return true;
    forgetInFlight();
    return false;
}

void FrameReadbackOutput::publishFrame (std::shared_ptr<GPUBuffer> frame)
{
    if (frame == nullptr || ! findWanting())
        return;
    // A composite still drawing when this one came is dropped: its tick handed the last
    // finished frame again.
    drawn = std::move (frame);
    drawnFence = GLFence::create();
    // The drawing starts now rather than at the read, so it is done by the time that comes.
    glFlush();
}

void FrameReadbackOutput::beginFrame()
{
    if (drawn == nullptr || ! findWanting())
        return;
    const auto status = glClientWaitSync (drawnFence.get(), 0, 0);
    if (status == GL_TIMEOUT_EXPIRED)
    {
        // Still drawing (a software rasteriser behind on a busy machine): reading it now would
        // hold this frame until it is done, so the sinks keep the last finished frame.
        handLastAgain();
        return;
    }
    const auto frame = std::exchange (drawn, nullptr);
    drawnFence.reset();
    readBack (*frame);
}

void FrameReadbackOutput::handLastAgain()
{
    if (! handedFrame)
        return;
    for (auto* sink : wanting)
        sink->repeatFrame();
}

void FrameReadbackOutput::readBack (const GPUBuffer& frame)
{
    if (streamer == nullptr)
        streamer = std::make_unique<PixelStreamer>();
    streamer->queue (frame);
    streaming = true;
    ++queued;

    // Each sink copies from where the read put the pixels: no copy in between on this thread.
    // A read of an earlier size, still the newest finished, is skipped until one of this size is done.
    const auto hand = [this, width = frame.width(), height = frame.height()] (std::span<const std::uint8_t> pixels)
    {
        for (auto* sink : wanting)
            sink->takeFrame (width, height, pixels);
    };
    if (streamer->viewNewest (frame.width(), frame.height(), hand) == PixelStreamer::Copy::copied)
        handedFrame = true;
}

} // namespace qv
