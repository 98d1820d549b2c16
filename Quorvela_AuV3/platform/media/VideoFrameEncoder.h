#pragma once

#include "platform/media/MediaError.h"

#include <cstdint>
#include <vector>

namespace qv {

// One rendered frame: 8-bit RGBA, rows packed without padding, top row first.
struct RgbaFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Turns frames, one after another, into a video stream. Used from one thread at a time.
class VideoFrameEncoder
{
public:
    virtual ~VideoFrameEncoder() = default;

    // Encodes the next frame; its time is its index at the stream's frame rate.
    virtual MediaResult<void> encode (const RgbaFrame& frame) = 0;

    // Flushes what the codec holds and completes the file. Called once, after the last frame.
    virtual MediaResult<void> finish() = 0;
};

} // namespace qv
