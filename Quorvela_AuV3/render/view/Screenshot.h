#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

// A screenshot's pixels: 8-bit RGBA, width × height × 4 bytes, top row first.
struct ScreenshotPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Pure steps from a read-back frame to a chain preset's thumbnail. Any thread.
namespace Screenshot {

// The frame the right way up: GL reads rows bottom first.
ScreenshotPixels upright (std::span<const std::uint8_t> bottomFirst, int width, int height);

// The picture scaled to size × size, each pixel the average of the area of the source it
// covers (a source smaller than the target repeats its pixels).
ScreenshotPixels thumbnail (const ScreenshotPixels& source, int size);

// The picture as PNG bytes, Base64 encoded; none when the encoder gives nothing.
std::optional<std::string> pngBase64 (const ScreenshotPixels& picture);

} // namespace Screenshot

} // namespace qv
