#pragma once

#include "render/gpu/GPUBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv {

// Reads GPU buffers back into memory without waiting for the GPU: a queued buffer's pixels go
// into a pixel-buffer object behind a fence, and a later call copies the newest read that has
// finished. Pixels arrive as 8-bit RGBA, the bottom row first. Used on the render thread.
class PixelStreamer
{
public:
    // What a copy found. A frame whose pixels are all zero is still a frame that arrived.
    enum class Copy
    {
        copied,
        notReady,      // a read is queued but the GPU has not finished one yet
        nothingQueued, // nothing was queued since the last clear
        wrongSize      // the newest finished frame is not of the size asked for
    };

    PixelStreamer();
    ~PixelStreamer();

    PixelStreamer (const PixelStreamer&) = delete;
    PixelStreamer& operator= (const PixelStreamer&) = delete;

    // Starts reading the buffer's pixels and returns at once. The buffer may be dropped or drawn
    // over straight afterwards: the read sees the pixels as they were now.
    void queue (const GPUBuffer& buffer);

    // Copies the newest finished frame into the destination, which holds width × height × 4
    // bytes (std::invalid_argument when it is smaller). Does not wait for the GPU. The frame
    // stays available until a newer one finishes or the stream is cleared.
    Copy copyNewest (std::span<std::uint8_t> destination, int width, int height);

    // Hands the newest finished frame of width × height to use where the read put it, mapped
    // for reading and valid only during the call, so a consumer that copies it anyway spares a
    // copy in between. Gives copied when use ran. Does not wait for the GPU.
    Copy viewNewest (int width, int height, const std::function<void (std::span<const std::uint8_t>)>& use);

    // Forgets every queued and finished frame.
    void clear();

    // Reads in flight at once; queueing more drops the oldest unfinished one.
    static constexpr std::size_t depth = 3;

private:
    struct Slot;
    // Marks finished reads, keeps the newest and frees older ones; null when none has finished.
    Slot* collectFinished();

    std::vector<Slot> slots;
    std::uint64_t nextSequence = 1;
};

} // namespace qv
