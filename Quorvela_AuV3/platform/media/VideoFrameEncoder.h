#pragma once

#include "platform/RowOrder.h"
#include "platform/media/MediaError.h"

#include <cstdint>
#include <vector>

namespace qv {

// One rendered frame: 8-bit RGBA, rows packed without padding, top row first unless the frame
// says it holds them as OpenGL reads them back.
struct RgbaFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    RowOrder rows = RowOrder::topFirst;
};

// Turns frames, one after another, into a video stream. Used from one thread at a time.
class VideoFrameEncoder
{
public:
    virtual ~VideoFrameEncoder() = default;

    // Encodes the next frame, shown from its index at the stream's frame rate until the next
    // frame's; each index is later than the one before.
    virtual MediaResult<void> encode (const RgbaFrame& frame, std::int64_t frameIndex) = 0;

    // Flushes what the codec holds and completes the file. Called once, after the last frame.
    virtual MediaResult<void> finish() = 0;
};

} // namespace qv
