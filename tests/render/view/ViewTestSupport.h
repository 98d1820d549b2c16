#pragma once

#include "render/gpu/GPUTestSupport.h"

#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv::test {

// A frame of 8 x 4 pixels in 2 x 2 blocks: four columns of colours in the bottom row of blocks,
// four others in the top row, so any shift, mirror or stretch shows which block lands where.
constexpr int blockFrameWidth = 8;
constexpr int blockFrameHeight = 4;
constexpr std::array<Pixel, 4> bottomBlocks { Pixel { 255, 0, 0, 255 }, Pixel { 0, 255, 0, 255 },
                                              Pixel { 0, 0, 255, 255 }, Pixel { 255, 255, 0, 255 } };
constexpr std::array<Pixel, 4> topBlocks { Pixel { 0, 255, 255, 255 }, Pixel { 255, 0, 255, 255 },
                                           Pixel { 255, 255, 255, 255 }, Pixel { 128, 128, 128, 255 } };
constexpr Pixel opaqueBlack { 0, 0, 0, 255 };

inline std::vector<std::uint8_t> blockPixels()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < blockFrameHeight; ++y)
        for (int x = 0; x < blockFrameWidth; ++x)
        {
            const auto& colour = (y < 2 ? bottomBlocks : topBlocks)[static_cast<std::size_t> (x / 2)];
            for (const int component : { colour.red, colour.green, colour.blue, colour.alpha })
                pixels.push_back (static_cast<std::uint8_t> (component));
        }
    return pixels;
}

inline std::vector<std::uint8_t> solidPixels (int width, int height, Pixel colour)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve (static_cast<std::size_t> (width * height * 4));
    for (int i = 0; i < width * height; ++i)
        for (const int component : { colour.red, colour.green, colour.blue, colour.alpha })
            pixels.push_back (static_cast<std::uint8_t> (component));
    return pixels;
}

// Render thread: a pooled buffer holding the pixels.
inline std::shared_ptr<GPUBuffer> uploadedBuffer (int width, int height, const std::vector<std::uint8_t>& pixels)
{
    auto buffer = GPUBufferPool::shared().allocate (width, height, PixelFormat::rgba8);
    buffer->upload (pixels);
    return buffer;
}

} // namespace qv::test
