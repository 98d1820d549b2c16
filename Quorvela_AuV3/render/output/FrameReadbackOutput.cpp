#include "render/output/FrameReadbackOutput.h"

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/PixelStreamer.h"

#include <algorithm>
#include <stdexcept>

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
    if (streamer == nullptr)
        return;
    // Its pixel buffers and fences belong to the shared context, current only on the render queue.
    if (GLPlatform::isCreated() && GLPlatform::shared().isCurrent())
        streamer.reset();
    else
        renderQueue().async ([leftover = std::shared_ptr<PixelStreamer> (std::move (streamer))] () mutable {
            GLPlatform::shared().makeCurrent();
            leftover.reset();
        });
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
}

void FrameReadbackOutput::publishFrame (const GPUBuffer& frame)
{
    wanting.clear();
    for (const auto& sink : sinks)
        if (sink->wantsFrames())
            wanting.push_back (sink.get());

    if (wanting.empty())
    {
        forgetInFlight();
        return;
    }

    if (streamer == nullptr)
        streamer = std::make_unique<PixelStreamer>();
    streamer->queue (frame);
    streaming = true;
    ++queued;

    const int width = frame.width();
    const int height = frame.height();
    const auto bytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4;
    // Grows only when a larger frame arrives; a steady size reuses the same buffer.
    if (pixels.size() < bytes)
        pixels.resize (bytes);

    // A read of an earlier size, still the newest finished, is skipped until one of this size is done.
    if (streamer->copyNewest (pixels, width, height) != PixelStreamer::Copy::copied)
        return;

    const std::span<const std::uint8_t> view (pixels.data(), bytes);
    for (auto* sink : wanting)
        sink->takeFrame (width, height, view);
}

} // namespace qv
