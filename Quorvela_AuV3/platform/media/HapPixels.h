#pragma once

#include "platform/media/HapFrame.h"
#include "platform/media/MediaError.h"

#include <cstdint>
#include <span>

namespace qv {

class SliceWorkers;

// How the blocks are decoded: with the fastest instructions the processor has, or with the plain
// code every processor runs (to compare the two).
enum class HapDecoding
{
    fastest,
    portable
};

// Decodes a Hap frame's textures into 8-bit RGBA of width × height, rows packed, the bottom row
// first (as GL textures take it), for drivers that do not take the compressed textures: DXT1
// opaque, DXT5 with alpha, scaled YCoCg in DXT5 (with its RGTC1 alpha image for Hap Q Alpha) and
// an RGTC1 alpha image alone shown as grey. Bands of block rows are decoded on the workers'
// threads. An error when the textures do not fit the picture or `out` is not its size.
MediaResult<void> decodeHapPixels (const HapPicture& hap, int width, int height, std::span<std::uint8_t> out,
                                   SliceWorkers& workers, HapDecoding decoding = HapDecoding::fastest);

} // namespace qv
