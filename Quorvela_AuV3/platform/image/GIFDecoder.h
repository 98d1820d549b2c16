#pragma once

#include "platform/image/ImageDecoder.h"
#include "platform/image/ImageError.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// The most an animated GIF may decode to: the picture within the still-image bounds, and all
// its frames together within a byte budget, so a small file of many frames or a frame that
// claims a huge size is refused before its pixels are allocated.
struct GIFBounds
{
    ImageBounds picture;
    std::size_t maxDecodedBytes = std::size_t { 512 } << 20;
};

// Decodes every frame of a GIF into full pictures of its screen size, 8-bit RGBA, top row first:
// each frame drawn over what the frames before it left, with its transparency and the disposal
// the frame before asked for (keep, clear to transparent, or restore). A file that is no GIF,
// holds no frame, or breaks the bounds is an error. Any thread.
ImageResult<std::vector<DecodedImage>> decodeGIF (std::span<const std::uint8_t> bytes, const GIFBounds& bounds = {});

} // namespace qv
