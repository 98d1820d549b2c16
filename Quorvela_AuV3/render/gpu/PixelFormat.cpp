/*
 * Keeps what the engine knows of each pixel format in one constexpr table, which the three public
 * functions read through entry. A new format needs a row here.
 */
#include "render/gpu/PixelFormat.h"

#include "render/gpu/PixelFormatGL.h"

#include <array>

namespace qv {

namespace {

struct FormatEntry
{
    PixelFormat format;
    std::string_view name;
    std::size_t bytes;
    GLPixelFormat gl;
};

// Bytes are four channels times the channel size, so rgba16f takes 4 × 2 = 8.
constexpr std::array formats {
    FormatEntry { PixelFormat::rgba8, "rgba8", 4, { GL_RGBA8, GL_UNSIGNED_BYTE } },
    FormatEntry { PixelFormat::rgba16f, "rgba16f", 8, { GL_RGBA16F, GL_HALF_FLOAT } },
    FormatEntry { PixelFormat::rgba32f, "rgba32f", 16, { GL_RGBA32F, GL_FLOAT } },
};

const FormatEntry& entry (PixelFormat format) noexcept
{
    for (const auto& candidate : formats)
        if (candidate.format == format)
            return candidate;
    // A value without a row is treated as rgba8, the first one.
    return formats.front();
}

} // namespace

std::size_t bytesPerPixel (PixelFormat format) noexcept
{
    return entry (format).bytes;
}

std::string_view describe (PixelFormat format) noexcept
{
    return entry (format).name;
}

GLPixelFormat glPixelFormat (PixelFormat format) noexcept
{
    return entry (format).gl;
}

} // namespace qv
