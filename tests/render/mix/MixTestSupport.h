#pragma once

#include "BlendReference.h"

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "project/Project.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "values/RenderSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// A project for render passes: the model's clock and macros with the process's GPU kit.
class TestProject final : public RenderProject
{
public:
    const GlobalTime& clock() const override { return model.clock(); }
    const ManualModSources& modSources() const override { return model.modSources(); }
    const ISFRenderKit& renderKit() const override { return kit; }

    Project model;
    ISFRenderKit kit;
};

// A render size of exactly these pixels; the passes read only the pixel size.
inline RenderSize pixelSize (int width, int height)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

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

inline std::uint8_t toByte (float channel)
{
    return static_cast<std::uint8_t> (std::lround (std::clamp (channel, 0.0f, 1.0f) * 255.0f));
}

// A pixel whose channels are exactly what an 8-bit buffer stores for it.
inline Pixel stored (Pixel p)
{
    auto snap = [] (float channel) { return static_cast<float> (toByte (channel)) / 255.0f; };
    return { snap (p.r), snap (p.g), snap (p.b), snap (p.a) };
}

// Render thread: an 8-bit buffer whose pixels the function gives for each column and row.
template <class Colour>
std::shared_ptr<GPUBuffer> paintedBuffer (int width, int height, Colour&& colourAt)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve (static_cast<std::size_t> (width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Pixel p = colourAt (x, y);
            bytes.insert (bytes.end(), { toByte (p.r), toByte (p.g), toByte (p.b), toByte (p.a) });
        }
    auto buffer = GPUBufferPool::shared().allocate (width, height, PixelFormat::rgba8);
    buffer->upload (bytes);
    return buffer;
}

// Render thread: an 8-bit buffer of one colour.
inline std::shared_ptr<GPUBuffer> solidBuffer (int width, int height, Pixel colour)
{
    return paintedBuffer (width, height, [colour] (int, int) { return colour; });
}

// Render thread: the pixels of any buffer as floats, bottom row first.
inline std::vector<Pixel> readBack (const GPUBuffer& buffer)
{
    std::vector<float> channels (static_cast<std::size_t> (buffer.width() * buffer.height() * 4));
    glBindFramebuffer (GL_READ_FRAMEBUFFER, buffer.framebuffer());
    glReadBuffer (GL_COLOR_ATTACHMENT0);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (0, 0, buffer.width(), buffer.height(), GL_RGBA, GL_FLOAT, channels.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);

    std::vector<Pixel> pixels;
    for (std::size_t i = 0; i < channels.size(); i += 4)
        pixels.push_back ({ channels[i], channels[i + 1], channels[i + 2], channels[i + 3] });
    return pixels;
}

// Eight-bit output may round each channel either way.
constexpr float eightBitTolerance = 1.5f / 255.0f;

inline bool near (Pixel actual, Pixel expected, float tolerance = eightBitTolerance)
{
    return std::fabs (actual.r - expected.r) <= tolerance && std::fabs (actual.g - expected.g) <= tolerance
        && std::fabs (actual.b - expected.b) <= tolerance && std::fabs (actual.a - expected.a) <= tolerance;
}

inline std::string describe (Pixel p)
{
    return "(" + std::to_string (p.r) + ", " + std::to_string (p.g) + ", " + std::to_string (p.b) + ", "
         + std::to_string (p.a) + ")";
}

} // namespace qv::test
