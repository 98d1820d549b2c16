#pragma once

#include "platform/gl/GL.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/isf/ISFScene.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qv {

// Readable failures: gtest prints errors (and optional errors) through this.
inline void PrintTo (const ISFError& error, std::ostream* stream)
{
    *stream << error.describe();
}

} // namespace qv

namespace qv::test {

inline std::filesystem::path testShader (const std::string& name)
{
    return std::filesystem::path (QV_ISF_TEST_SHADERS) / name;
}

// The buffer's pixels as floats, bottom row first: for float targets whose values pass 1.0.
inline std::vector<float> readFloatPixels (const GPUBuffer& buffer)
{
    std::vector<float> pixels (static_cast<std::size_t> (buffer.width() * buffer.height() * 4));
    glBindFramebuffer (GL_READ_FRAMEBUFFER, buffer.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (0, 0, buffer.width(), buffer.height(), GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

inline std::array<float, 4> floatPixelAt (const std::vector<float>& pixels, int width, int x, int y)
{
    const auto i = static_cast<std::size_t> ((y * width + x) * 4);
    return { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
}

// One pixel of a rendered buffer as 8-bit RGBA.
inline Pixel renderedPixel (const GPUBuffer& buffer, int x, int y)
{
    return pixelAt (readPixels (buffer), buffer.width(), x, y);
}

} // namespace qv::test
