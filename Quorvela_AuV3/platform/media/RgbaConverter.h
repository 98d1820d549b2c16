#pragma once

#include "platform/media/ColourEncoding.h"
#include "platform/media/MediaHandles.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qv {

// Converts decoded pictures to 8-bit RGBA of the same size, rows packed and the bottom row first
// (as GL textures take it), written straight into the caller's buffer: swscale's rows go up from
// the last one, so no separate flip pass runs. Y'CbCr pictures get the matrix and range they say
// of themselves, as the GPU's conversion of their planes does. The swscale context is kept while
// the size, format and encoding stay the same, and slices each picture over its threads. One
// thread at a time.
class RgbaConverter
{
public:
    // threads: swscale's slice threads for each picture; 1 converts on the calling thread alone.
    explicit RgbaConverter (int threads = 1) noexcept : threadCount (threads < 1 ? 1 : threads) {}

    // False when swscale cannot convert the picture's format or `out` is not width × height × 4.
    bool convert (const AVFrame& picture, std::span<std::uint8_t> out);

private:
    bool prepare (const AVFrame& picture);

    int threadCount;
    media::Scaler scaler;
    int width = 0;
    int height = 0;
    int format = -1;
    // The matrix and range the context was last set to.
    std::optional<ColourEncoding> encoding;
    // Describes the caller's buffer to swscale's threaded frame interface.
    media::Frame target { av_frame_alloc() };
};

} // namespace qv
