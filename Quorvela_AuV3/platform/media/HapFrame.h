#pragma once

#include "platform/media/MediaError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// The block-compressed texture formats a Hap frame holds.
enum class HapTextureFormat
{
    rgbDXT1,         // Hap: opaque RGB in DXT1 (BC1)
    rgbaDXT5,        // Hap Alpha: RGBA in DXT5 (BC3)
    scaledYCoCgDXT5, // Hap Q: Co, Cg, scale and Y in the R, G, B and A of DXT5
    alphaRGTC1       // an alpha image in RGTC1 (BC4): Hap Alpha-Only, or Hap Q Alpha's second image
};

// Bytes of one 4 × 4 block of the format.
std::size_t hapBlockBytes (HapTextureFormat format) noexcept;

// One texture of a Hap frame: its blocks, ⌈width ÷ 4⌉ × ⌈height ÷ 4⌉ of them, the top row of
// blocks first, ready for a compressed texture upload.
struct HapTexture
{
    HapTextureFormat format = HapTextureFormat::rgbDXT1;
    std::vector<std::uint8_t> blocks;
};

// The textures of one decoded Hap frame: one, or two for Hap Q Alpha (scaled YCoCg, then alpha).
struct HapPicture
{
    std::array<HapTexture, 2> textures;
    std::size_t count = 0;

    std::span<const HapTexture> images() const noexcept { return { textures.data(), count }; }
};

class SliceWorkers;

// Reads a Hap frame (one packet of a Hap stream) of a picture of width × height into `into`,
// reusing its storage: parses the section headers, decompresses Snappy sections and chunks
// straight into place (the chunks of a texture on the workers' threads when given), and checks
// every size against the packet and the picture before writing, so a damaged or hostile packet
// is an error and never reads or writes outside its bounds. Formats the engine does not upload
// (BC7) are errors as well.
MediaResult<void> readHapFrame (std::span<const std::uint8_t> packet, int width, int height, HapPicture& into,
                                SliceWorkers* workers = nullptr);

} // namespace qv
