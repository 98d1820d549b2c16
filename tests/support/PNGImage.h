#pragma once

#include "platform/image/ImageDecoder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::test {

// A PNG read back as 8-bit RGBA.
struct PNGImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // x from the left, y from the top, as the PNG stores it.
    std::vector<int> at (int x, int y) const
    {
        const auto* p = rgba.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4;
        return { p[0], p[1], p[2], p[3] };
    }
    std::vector<int> middle() const { return at (width / 2, height / 2); }
};

// The file's pixels, or an empty image when it cannot be read.
inline PNGImage readPNG (const std::filesystem::path& file)
{
    PNGImage image;
    std::ifstream stream (file, std::ios::binary);
    const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    if (auto decoded = decodeImage (bytes))
    {
        image.width = decoded->width;
        image.height = decoded->height;
        image.rgba.assign (decoded->rgba.begin(), decoded->rgba.end());
    }
    return image;
}

// Whether every channel of the pixel is within tolerance of the expected one.
inline bool near (const std::vector<int>& actual, const std::vector<int>& expected, int tolerance = 1)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (std::abs (actual[i] - expected[i]) > tolerance)
            return false;
    return true;
}

// "r,g,b,a", for failure messages.
inline std::string describe (const std::vector<int>& pixel)
{
    return std::to_string (pixel[0]) + "," + std::to_string (pixel[1]) + "," + std::to_string (pixel[2]) + "," + std::to_string (pixel[3]);
}

} // namespace qv::test
