#pragma once

#include "render/isf/ISFError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qv {

// A decoded image: 8-bit RGBA, rows from the bottom up (as GL textures hold them).
struct ISFImagePixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Bounds on image files a shader names; the files come with shaders from outside.
struct ISFImageLimits
{
    static constexpr std::size_t maxFileBytes = 64u * 1024u * 1024u;
    static constexpr int maxSide = 8192;
};

// Reads and decodes a PNG, JPEG, BMP, TGA or GIF file (its first frame). Files beyond the limits,
// unreadable files and undecodable data are errors naming the file. Any thread.
ISFResult<ISFImagePixels> loadISFImage (const std::filesystem::path& file);

// The same for image data in memory.
ISFResult<ISFImagePixels> decodeISFImage (const std::vector<std::uint8_t>& data);

// Reads a whole file of at most maxBytes. Any thread.
ISFResult<std::vector<std::uint8_t>> readISFFile (const std::filesystem::path& file, std::size_t maxBytes);

} // namespace qv
