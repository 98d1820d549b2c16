#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

// The texel formats of the engine's GPU buffers: 8-bit for ordinary frames, half and full
// floats for ISF passes that ask for float targets.
enum class PixelFormat
{
    rgba8,
    rgba16f,
    rgba32f
};

// Bytes one pixel takes on the GPU.
std::size_t bytesPerPixel (PixelFormat format) noexcept;

// "rgba8", "rgba16f" or "rgba32f".
std::string_view describe (PixelFormat format) noexcept;

} // namespace qv
