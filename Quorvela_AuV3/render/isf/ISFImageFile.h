#pragma once

#include "platform/image/ImageDecoder.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/isf/ISFError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace qv {

// A decoded image: 8-bit RGBA, rows from the bottom up (as GL textures hold them).
struct ISFImagePixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Bounds on image files a shader names; the files come with shaders from outside. The pixel
// budget is the decoder's; a side is also held to what a GPU buffer can take.
struct ISFImageLimits
{
    static constexpr std::size_t maxFileBytes = 64u * 1024u * 1024u;
    static constexpr ImageBounds bounds { ImageBounds::defaultMaxPixels,
                                          std::min (ImageBounds::defaultMaxSide, GPUBufferPool::maxSide) };
};

// Reads and decodes a PNG or JPEG file. Other formats, files beyond the limits, unreadable files
// and undecodable data are errors naming the file. Any thread.
ISFResult<ISFImagePixels> loadISFImage (const std::filesystem::path& file);

// The same for image data in memory.
ISFResult<ISFImagePixels> decodeISFImage (const std::vector<std::uint8_t>& data);

// The file an imported image's PATH names, relative to the shader's folder. A path whose
// resolved form (symbolic links followed) lies outside the folder is refused, with a message
// that is the same whether or not the file exists.
ISFResult<std::filesystem::path> importedImageFile (const std::filesystem::path& shaderFolder, std::string_view path);

// Reads a whole file of at most maxBytes. Any thread.
ISFResult<std::vector<std::uint8_t>> readISFFile (const std::filesystem::path& file, std::size_t maxBytes);

} // namespace qv
