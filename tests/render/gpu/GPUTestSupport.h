#pragma once

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qv::test {

// Runs a block on the render queue with the shared context current, as a frame runs.
template <class Block>
auto onRenderThread (Block&& block)
{
    return renderQueue().sync ([&block]
    {
        GLPlatform::shared().makeCurrent();
        return block();
    });
}

// The buffer's pixels as 8-bit RGBA, bottom row first, read straight with glReadPixels.
inline std::vector<std::uint8_t> readPixels (const GPUBuffer& buffer)
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (buffer.width() * buffer.height() * 4));
    glBindFramebuffer (GL_READ_FRAMEBUFFER, buffer.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (0, 0, buffer.width(), buffer.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

// A pattern in which every byte differs from its neighbours, so a shifted, flipped or scaled
// copy shows.
inline std::vector<std::uint8_t> patternPixels (int width, int height, std::uint8_t seed = 0)
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t> ((i * 37 + seed * 11 + (i / 4) * 5) & 0xff);
    return pixels;
}

struct Pixel
{
    int red, green, blue, alpha;
    friend bool operator== (const Pixel&, const Pixel&) = default;
};

inline Pixel pixelAt (const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const auto i = static_cast<std::size_t> ((y * width + x) * 4);
    return { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
}

// True when each component is within the tolerance of the expected one.
inline bool near (Pixel actual, Pixel expected, int tolerance = 1)
{
    return std::abs (actual.red - expected.red) <= tolerance && std::abs (actual.green - expected.green) <= tolerance
           && std::abs (actual.blue - expected.blue) <= tolerance && std::abs (actual.alpha - expected.alpha) <= tolerance;
}

} // namespace qv::test
