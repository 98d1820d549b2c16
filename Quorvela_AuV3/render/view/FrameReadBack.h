#pragma once

#include "render/gpu/PixelStreamer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qv {

class GPUBuffer;

// How a view controller reads a frame back for a screenshot: queue a buffer, later copy the
// newest finished read, clear. The GPU streamer does it for real; tests put in a read-back
// whose timing they choose. Render thread.
class FrameReadBack
{
public:
    virtual ~FrameReadBack() = default;

    virtual void queue (const GPUBuffer& buffer) = 0;
    // Pixels bottom row first, as PixelStreamer::copyNewest gives them.
    virtual PixelStreamer::Copy copyNewest (std::span<std::uint8_t> destination, int width, int height) = 0;
    virtual void clear() = 0;

    // The read-back through a PixelStreamer (PBOs behind fences, never waiting for the GPU).
    static std::unique_ptr<FrameReadBack> gpu();
};

} // namespace qv
