/*
 * Checks filling, copying, scaling and format conversion of GPU buffers by reading the pixels
 * back. Each test body runs inside onRenderThread with a pool of its own, puts known contents in
 * place, calls the shared copier and compares bytes.
 */
#include "GPUTestSupport.h"

#include "render/gpu/GPUBufferCopier.h"
#include "render/gpu/GPUBufferPool.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qv {
namespace {

using test::near;
using test::onRenderThread;
using test::Pixel;
using test::pixelAt;
using test::readPixels;

class GPUBufferCopierFill : public ::testing::TestWithParam<PixelFormat>
{
};

TEST_P (GPUBufferCopierFill, SetsEveryPixelToTheColour)
{
    const auto format = GetParam();
    onRenderThread ([format]
    {
        GPUBufferPool pool;
        auto buffer = pool.allocate (7, 5, format);
        // The pattern underneath makes unfilled pixels visible. Float formats are read back as
        // bytes too: 0.5 x 255 = 127.5 is expected as 128 and 0.25 x 255 = 63.75 as 64.
        buffer->upload (test::patternPixels (7, 5));
        GPUBufferCopier::shared().fill (*buffer, { 1.0f, 0.5f, 0.0f, 0.25f });

        const auto pixels = readPixels (*buffer);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_TRUE (near (pixelAt (pixels, 7, x, y), { 255, 128, 0, 64 })) << x << "," << y;
    });
}

// The last argument names each case after its format; GoogleTest needs such names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (Formats, GPUBufferCopierFill,
                          ::testing::Values (PixelFormat::rgba8, PixelFormat::rgba16f, PixelFormat::rgba32f),
                          [] (const auto& caseInfo) { return std::string (describe (caseInfo.param)); });

TEST (GPUBufferCopier, CopyOfTheSameSizeIsExact)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto source = pool.allocate (9, 4, PixelFormat::rgba8);
        auto destination = pool.allocate (9, 4, PixelFormat::rgba8);
        const auto pattern = test::patternPixels (9, 4);
        source->upload (pattern);
        // Blue goes in first, so a copy that did nothing can't pass. Without scaling or conversion
        // no tolerance is allowed, and the source is read again to show that copying leaves it
        // alone.
        GPUBufferCopier::shared().fill (*destination, { 0, 0, 1, 1 });

        GPUBufferCopier::shared().copy (*source, *destination);
        EXPECT_EQ (readPixels (*destination), pattern);
        EXPECT_EQ (readPixels (*source), pattern);
    });
}

TEST (GPUBufferCopier, ScaledCopyCoversTheWholeDestinationTheRightWayUp)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        // Four single-pixel quadrants, the bottom row first.
        auto source = pool.allocate (2, 2, PixelFormat::rgba8);
        source->upload (std::vector<std::uint8_t> { 255, 0, 0, 255,   0, 255, 0, 255,
                                                    0, 0, 255, 255,   255, 255, 255, 255 });
        auto larger = pool.allocate (16, 8, PixelFormat::rgba8);
        GPUBufferCopier::shared().copy (*source, *larger);

        const auto pixels = readPixels (*larger);
        // Each source pixel grows to an 8x4 block, so every corner lies in a different one. A copy
        // turned upside down would swap red with blue and green with white.
        EXPECT_EQ (pixelAt (pixels, 16, 0, 0), (Pixel { 255, 0, 0, 255 }));
        EXPECT_EQ (pixelAt (pixels, 16, 15, 0), (Pixel { 0, 255, 0, 255 }));
        EXPECT_EQ (pixelAt (pixels, 16, 0, 7), (Pixel { 0, 0, 255, 255 }));
        EXPECT_EQ (pixelAt (pixels, 16, 15, 7), (Pixel { 255, 255, 255, 255 }));

        // Shrinking a uniform frame keeps its colour everywhere.
        auto uniform = pool.allocate (40, 30, PixelFormat::rgba8);
        // 0.2 x 255 = 51 and 0.6 x 255 = 153. Going from 40 to 3 pixels across is not a
        // whole-number ratio, so uneven shrinking is covered as well.
        GPUBufferCopier::shared().fill (*uniform, { 0.0f, 0.2f, 0.6f, 1.0f });
        auto smaller = pool.allocate (3, 2, PixelFormat::rgba8);
        GPUBufferCopier::shared().copy (*uniform, *smaller);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_TRUE (near (pixelAt (readPixels (*smaller), 3, x, y), { 0, 51, 153, 255 }));
    });
}

TEST (GPUBufferCopier, CopiesBetweenFormats)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto floats = pool.allocate (4, 4, PixelFormat::rgba32f);
        GPUBufferCopier::shared().fill (*floats, { 0.25f, 0.5f, 0.75f, 1.0f });
        auto bytes = pool.allocate (4, 4, PixelFormat::rgba8);
        GPUBufferCopier::shared().copy (*floats, *bytes);
        // 0.25 x 255 = 63.75 becomes 64 and 0.75 x 255 = 191.25 becomes 191.
        EXPECT_TRUE (near (pixelAt (readPixels (*bytes), 4, 3, 3), { 64, 128, 191, 255 }));
    });
}

TEST (GPUBufferCopier, IgnoresScissorAndColourMaskLeftSetByEarlierDrawing)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        auto source = pool.allocate (4, 4, PixelFormat::rgba8);
        auto destination = pool.allocate (4, 4, PixelFormat::rgba8);
        GPUBufferCopier::shared().fill (*source, { 1, 1, 1, 1 });

        // The scissor box leaves only pixel (0, 0) open and the mask lets only red through, so
        // pixel (3, 3) turns blue only if the fill overrides both.
        glEnable (GL_SCISSOR_TEST);
        glScissor (0, 0, 1, 1);
        glColorMask (GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
        GPUBufferCopier::shared().fill (*destination, { 0, 0, 1, 1 });
        EXPECT_EQ (pixelAt (readPixels (*destination), 4, 3, 3), (Pixel { 0, 0, 255, 255 }));

        // Set again because the fill may have changed this state. Under the mask the blue pixel
        // would gain red but no green, and so miss white.
        glEnable (GL_SCISSOR_TEST);
        glColorMask (GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
        GPUBufferCopier::shared().copy (*source, *destination);
        EXPECT_EQ (pixelAt (readPixels (*destination), 4, 3, 3), (Pixel { 255, 255, 255, 255 }));
        glDisable (GL_SCISSOR_TEST);
    });
}

} // namespace
} // namespace qv
