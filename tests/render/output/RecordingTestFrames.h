#pragma once

#include <cstdint>
#include <vector>

namespace qv::test {

// A frame as OpenGL reads it back, bottom row first: the rows stored first (the bottom of the
// picture) blue, the rest red, so a picture upside down shows at once.
inline std::vector<std::uint8_t> blueBelowRed (int width, int height)
{
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (width * height * 4));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            auto* pixel = bytes.data() + (row * width + x) * 4;
            const bool bottomHalf = row < height / 2;
            pixel[0] = bottomHalf ? 0 : 255;
            pixel[1] = 0;
            pixel[2] = bottomHalf ? 255 : 0;
            pixel[3] = 255;
        }
    return bytes;
}

} // namespace qv::test
