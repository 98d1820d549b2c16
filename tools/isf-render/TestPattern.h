#pragma once

#include <cstdint>
#include <vector>

namespace qv::tools {

// The image an effect runs over when no --input is given: red rising left to right, green
// rising bottom to top, and a blue checkerboard of 16-pixel squares. 8-bit RGBA, opaque,
// bottom row first.
std::vector<std::uint8_t> testPatternPixels (int width, int height);

} // namespace qv::tools
