/*
 * Draws a frame of coloured blocks, four across and two high, into an offscreen target and
 * compares the pixels read back with where each block should land. The GL work of a case, from
 * upload to readback, happens inside one onRenderThread call, and only plain pixels come back to
 * be checked. One test probes chosen points for placement, a second scans the whole view for
 * leftovers of its old content, and the last covers clearing by itself.
 */
#include "ViewTestSupport.h"

#include "render/view/FrameDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// Coordinates are pixels of the view with y counted from the bottom, so y = 16 lies in the lower
// half of a view 64 high.
struct Probe
{
    int x, y;
    Pixel expected;
};

struct DrawCase
{
    const char* label;
    FrameTransform transform;
    int viewWidth, viewHeight;
    std::vector<Probe> probes;
};

// Probes at the middle of each quarter of a 128 x 64 view, bottom half then top half.
std::vector<Probe> quarters (std::array<Pixel, 4> bottom, std::array<Pixel, 4> top)
{
    std::vector<Probe> probes;
    // Each column is 32 wide, which puts the probes at x = 16, 48, 80 and 112, far from the edges
    // where neighbouring blocks meet.
    for (int column = 0; column < 4; ++column)
    {
        probes.push_back ({ 16 + 32 * column, 16, bottom[static_cast<std::size_t> (column)] });
        probes.push_back ({ 16 + 32 * column, 48, top[static_cast<std::size_t> (column)] });
    }
    return probes;
}

// The order of a row after a horizontal mirror.
std::array<Pixel, 4> reversed (std::array<Pixel, 4> colours)
{
    return { colours[3], colours[2], colours[1], colours[0] };
}

// Half a row spread over the full width: two blocks, each now two columns wide. Passing the
// indices the other way round, as in 1, 0, gives the mirrored half.
std::array<Pixel, 4> stretched (const std::array<Pixel, 4>& colours, std::size_t first, std::size_t second)
{
    return { colours[first], colours[first], colours[second], colours[second] };
}

TEST (FrameDrawer, PlacesTheFrameByItsTransformAndAspect)
{
    const auto& b = bottomBlocks;
    const auto& t = topBlocks;
    // The split rows fit x' = scale * (x + shift), with x running from -1 to 1. For split left, 2
    // * (-1 + 0.5) = -1 and 2 * (0 + 0.5) = 1, so the left half fills the view; a scale of -2
    // swaps those ends. In the 64 x 64 view the frame is 32 high, from y = 16 to 48, and its
    // blocks are 16 wide, hence the probe at 8, 24. In the 256 x 64 view it spans x = 64 to 192,
    // so its first block is centred on 80.
    const std::vector<DrawCase> cases {
        { "as it is", {}, 128, 64, quarters (b, t) },
        { "flip H", { -1.0f, 1.0f, 0.0f }, 128, 64, quarters (reversed (b), reversed (t)) },
        { "flip V", { 1.0f, -1.0f, 0.0f }, 128, 64, quarters (t, b) },
        { "split left", { 2.0f, 1.0f, 0.5f }, 128, 64, quarters (stretched (b, 0, 1), stretched (t, 0, 1)) },
        { "split right", { 2.0f, 1.0f, -0.5f }, 128, 64, quarters (stretched (b, 2, 3), stretched (t, 2, 3)) },
        { "split left mirrored", { -2.0f, 1.0f, 0.5f }, 128, 64, quarters (stretched (b, 1, 0), stretched (t, 1, 0)) },
        // A 2:1 frame in a square view: bars above and below, the frame over the middle half.
        { "letterboxed", {}, 64, 64,
          { { 32, 4, opaqueBlack }, { 32, 60, opaqueBlack }, { 8, 24, b[0] }, { 56, 40, t[3] } } },
        // In a 4:1 view: bars left and right.
        { "pillarboxed", {}, 256, 64,
          { { 16, 32, opaqueBlack }, { 240, 32, opaqueBlack }, { 80, 16, b[0] }, { 176, 48, t[3] } } },
    };

    for (const auto& each : cases)
    {
        const auto pixels = onRenderThread ([&]
        {
            const auto frame = uploadedBuffer (blockFrameWidth, blockFrameHeight, blockPixels());
            const auto target = GPUBufferPool::shared().allocate (each.viewWidth, each.viewHeight, PixelFormat::rgba8);
            // Created inside the lambda so that it is also destroyed on the render thread, while
            // the context is there.
            FrameDrawer drawer;
            target->bindForDrawing();
            drawer.draw (frame->texture(), frame->width(), frame->height(), each.transform, each.viewWidth, each.viewHeight);
            glBindFramebuffer (GL_FRAMEBUFFER, 0);
            return readPixels (*target);
        });
        for (const auto& probe : each.probes)
        {
            const auto actual = pixelAt (pixels, each.viewWidth, probe.x, probe.y);
            EXPECT_TRUE (near (actual, probe.expected, 8))
                << each.label << " at " << probe.x << "," << probe.y << ": " << actual.red << " " << actual.green << " "
                << actual.blue << " " << actual.alpha;
        }
    }
}

// A frame that covers the view replaces every pixel of what the view held; one that leaves bars
// clears them to black. The view starts red, so a skipped clear would show.
TEST (FrameDrawer, ReplacesEveryPixelOfAViewItCoversAndClearsTheBarsOfOneItDoesNot)
{
    // The scan relies on no block colour coming within the tolerance of 8 of this red; one that
    // did would be counted as a leftover.
    const Pixel red { 200, 10, 10, 255 };
    struct Case
    {
        const char* label;
        FrameTransform transform;
        int viewWidth, viewHeight;
        // Whether the transformed frame reaches all four edges. Flips and the split do; a scale of
        // 0.5 or a square view leaves bars.
        bool covers;
    };
    for (const auto& each : { Case { "as it is", {}, 128, 64, true }, Case { "flipped", { -1.0f, -1.0f, 0.0f }, 128, 64, true },
                              Case { "split left", { 2.0f, 1.0f, 0.5f }, 128, 64, true },
                              Case { "shrunk", { 0.5f, 0.5f, 0.0f }, 128, 64, false },
                              Case { "letterboxed", {}, 64, 64, false } })
    {
        const auto pixels = onRenderThread ([&]
        {
            const auto frame = uploadedBuffer (blockFrameWidth, blockFrameHeight, blockPixels());
            // Filled in advance, unlike the pool buffer of the placement test, so the old content
            // is known.
            const auto target = uploadedBuffer (each.viewWidth, each.viewHeight, solidPixels (each.viewWidth, each.viewHeight, red));
            FrameDrawer drawer;
            target->bindForDrawing();
            drawer.draw (frame->texture(), frame->width(), frame->height(), each.transform, each.viewWidth, each.viewHeight);
            glBindFramebuffer (GL_FRAMEBUFFER, 0);
            return readPixels (*target);
        });
        int redLeft = 0;
        for (int y = 0; y < each.viewHeight; ++y)
            for (int x = 0; x < each.viewWidth; ++x)
                redLeft += near (pixelAt (pixels, each.viewWidth, x, y), red, 8) ? 1 : 0;
        EXPECT_EQ (redLeft, 0) << each.label;
        if (! each.covers)
        {
            // The corner is in a bar in both cases: the shrunk frame starts at 32, 16 and the
            // letterboxed one at y = 16. Finding no red is not enough here, the bar has to be
            // black.
            EXPECT_TRUE (near (pixelAt (pixels, each.viewWidth, 2, 2), opaqueBlack, 8)) << each.label;
        }
    }
}

TEST (FrameDrawer, ClearLeavesTheWholeViewBlack)
{
    const auto pixels = onRenderThread ([&]
    {
        const auto target = uploadedBuffer (16, 8, solidPixels (16, 8, { 200, 10, 10, 255 }));
        target->bindForDrawing();
        // Needs no drawer, only a bound target and its size.
        FrameDrawer::clear (16, 8);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        return readPixels (*target);
    });
    // Compared exactly, alpha included, since a clear involves no sampling that could shift a
    // value.
    EXPECT_EQ (pixels, solidPixels (16, 8, opaqueBlack));
}

} // namespace
} // namespace qv::test
