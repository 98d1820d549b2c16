/*
 * Computes each RGBA pixel from its coordinates alone, in a buffer without padding between rows.
 */
#include "TestPattern.h"

#include <cstddef>

namespace qv::tools {

std::vector<std::uint8_t> testPatternPixels (int width, int height)
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* pixel = pixels.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4;
            // The last column reaches exactly 255: at width 5, x = 2 gives 510 / 4 = 127. A width
            // of 1 would divide by zero, hence the test.
            pixel[0] = static_cast<std::uint8_t> (width > 1 ? x * 255 / (width - 1) : 0);
            pixel[1] = static_cast<std::uint8_t> (height > 1 ? y * 255 / (height - 1) : 0);
            pixel[2] = ((x / 16 + y / 16) % 2) == 0 ? 255 : 0;
            pixel[3] = 255;
        }
    return pixels;
}

} // namespace qv::tools
