#pragma once

#include "platform/image/ImageError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace qv {

// 8-bit RGBA pixels to hand to the encoder: rows from the top down, rowBytes apart (0: packed).
struct RGBAPixels
{
    std::span<const std::uint8_t> data;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
};

// The pixels as a PNG file in memory. Errors when the size and the data do not agree. Any thread.
ImageResult<std::vector<std::uint8_t>> encodePNG (const RGBAPixels& pixels);

// The pixels as a PNG file written at the path (replacing what is there).
ImageResult<void> writePNGFile (const std::filesystem::path& file, const RGBAPixels& pixels);

} // namespace qv
