/*
 * Tests reading frames back without waiting: queue() takes a buffer's pixels, and copyNewest()
 * later copies the newest finished frame into the caller's bytes or says why it copied nothing.
 * Each test runs as one block on the render thread, so its pool, buffers and streamer are made and
 * destroyed with the context current. copyWhenReady does the polling between the two calls.
 */
#include "GPUTestSupport.h"

#include "render/gpu/GPUBufferCopier.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/PixelStreamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {
namespace {

using test::onRenderThread;
using Copy = PixelStreamer::Copy;

// Polls as a render view does on later frames; glFinish stands in for the GPU catching up.
Copy copyWhenReady (PixelStreamer& streamer, std::vector<std::uint8_t>& destination, int width, int height)
{
    auto result = streamer.copyNewest (destination, width, height);
    // Only notReady is tried again; another result ends the loop at once. After 100 retries
    // notReady is returned, so a read that never finishes fails the caller's check instead of
    // hanging the test.
    for (int attempt = 0; attempt < 100 && result == Copy::notReady; ++attempt)
    {
        glFinish();
        result = streamer.copyNewest (destination, width, height);
    }
    return result;
}

TEST (PixelStreamer, RoundTripsAKnownPattern)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        PixelStreamer streamer;
        // 13 pixels make rows of 52 bytes, so a row stride rounded up to 8 or 16 bytes would shift
        // the pattern.
        auto buffer = pool.allocate (13, 6, PixelFormat::rgba8);
        const auto pattern = test::patternPixels (13, 6, 3);
        buffer->upload (pattern);

        streamer.queue (*buffer);
        std::vector<std::uint8_t> received (13 * 6 * 4, 0xAA);
        ASSERT_EQ (copyWhenReady (streamer, received, 13, 6), Copy::copied);
        EXPECT_EQ (received, pattern);

        // The frame stays on offer until the stream is cleared.
        std::vector<std::uint8_t> again (received.size());
        EXPECT_EQ (streamer.copyNewest (again, 13, 6), Copy::copied);
        EXPECT_EQ (again, pattern);
    });
}

TEST (PixelStreamer, AnAllZeroFrameIsAFrameThatArrived)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        PixelStreamer streamer;
        // Transparent black: every byte zero, which must not read as "nothing yet".
        auto buffer = pool.allocate (8, 8, PixelFormat::rgba8);
        GPUBufferCopier::shared().fill (*buffer, { 0, 0, 0, 0 });

        streamer.queue (*buffer);
        // Filled with a non-zero byte so that zeros afterwards prove the copy wrote them.
        std::vector<std::uint8_t> received (8 * 8 * 4, 0xAA);
        ASSERT_EQ (copyWhenReady (streamer, received, 8, 8), Copy::copied);
        EXPECT_TRUE (std::all_of (received.begin(), received.end(), [] (std::uint8_t byte) { return byte == 0; }));
    });
}

TEST (PixelStreamer, SaysWhyItCopiedNothing)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        PixelStreamer streamer;
        // Room for 16 x 16 pixels, so the requests for 4 x 4 and 8 x 8 cannot fail for lack of
        // space.
        std::vector<std::uint8_t> received (16 * 16 * 4);
        EXPECT_EQ (streamer.copyNewest (received, 4, 4), Copy::nothingQueued);

        auto buffer = pool.allocate (4, 4, PixelFormat::rgba8);
        streamer.queue (*buffer);
        EXPECT_EQ (copyWhenReady (streamer, received, 8, 8), Copy::wrongSize);
        EXPECT_EQ (streamer.copyNewest (received, 0, 4), Copy::wrongSize);
        // The two refused sizes above must not have used up the frame.
        EXPECT_EQ (streamer.copyNewest (received, 4, 4), Copy::copied);

        streamer.clear();
        EXPECT_EQ (streamer.copyNewest (received, 4, 4), Copy::nothingQueued);

        // 63 bytes, one short of the 64 that 4 x 4 pixels need. The stream is empty by now, so the
        // destination must be checked even when there is no frame to copy.
        std::vector<std::uint8_t> tooSmall (4 * 4 * 4 - 1);
        EXPECT_THROW (streamer.copyNewest (tooSmall, 4, 4), std::invalid_argument);
    });
}

TEST (PixelStreamer, GivesTheNewestFinishedFrame)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        PixelStreamer streamer;
        auto buffer = pool.allocate (2, 2, PixelFormat::rgba8);
        std::vector<std::uint8_t> received (2 * 2 * 4);

        // More frames than reads in flight, then one more after the first copy.
        for (int frame = 0; frame < static_cast<int> (PixelStreamer::depth) + 2; ++frame)
        {
            // The frame number goes into red as n / 255 and reads back as the byte n. Frames run
            // from 0 to depth + 1, so the last one queued gives depth + 1.
            GPUBufferCopier::shared().fill (*buffer, { static_cast<float> (frame) / 255.0f, 0, 0, 1 });
            streamer.queue (*buffer);
        }
        ASSERT_EQ (copyWhenReady (streamer, received, 2, 2), Copy::copied);
        EXPECT_EQ (received[0], PixelStreamer::depth + 1);

        GPUBufferCopier::shared().fill (*buffer, { 100.0f / 255.0f, 0, 0, 1 });
        streamer.queue (*buffer);
        // copyWhenReady stops at the first `copied`, so that copy must already be the new frame
        // and not the one delivered before.
        ASSERT_EQ (copyWhenReady (streamer, received, 2, 2), Copy::copied);
        EXPECT_EQ (received[0], 100);
    });
}

TEST (PixelStreamer, ReadsThePixelsAsTheyWereWhenQueued)
{
    onRenderThread ([]
    {
        GPUBufferPool pool;
        PixelStreamer streamer;
        auto buffer = pool.allocate (3, 3, PixelFormat::rgba32f);
        GPUBufferCopier::shared().fill (*buffer, { 1, 0, 0, 1 });
        streamer.queue (*buffer);

        // The buffer goes back to the pool and its texture is drawn over by the next frame.
        const auto texture = buffer->texture();
        buffer.reset();
        auto next = pool.allocate (3, 3, PixelFormat::rgba32f);
        // Without the same texture coming back from the pool, the blue fill would land elsewhere
        // and the test would prove nothing.
        ASSERT_EQ (next->texture(), texture);
        GPUBufferCopier::shared().fill (*next, { 0, 0, 1, 1 });

        std::vector<std::uint8_t> received (3 * 3 * 4);
        ASSERT_EQ (copyWhenReady (streamer, received, 3, 3), Copy::copied);
        // A read made only at copy time would find blue, { 0, 0, 255, 255 }.
        EXPECT_EQ (test::pixelAt (received, 3, 2, 2), (test::Pixel { 255, 0, 0, 255 }));
    });
}

} // namespace
} // namespace qv
