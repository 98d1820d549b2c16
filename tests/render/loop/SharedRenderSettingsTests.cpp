/*
 * Checks the process-wide frame rate and render size: the table of rates with their indices and
 * intervals, the start values, and reading the size while another thread writes it. The start
 * values are read as they stand, so tests in the same process have to put back what they change.
 */
#include "render/loop/SharedRenderSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv::test {

TEST (SharedRenderSettings, FrameRatesInIndexOrderWithTheirIntervals)
{
    struct Case
    {
        FrameRate rate;
        int index;
        double framesPerSecond;
        std::int64_t intervalNanoseconds;
    };
    // Intervals are rounded to the nearest nanosecond: 1,000,000,000 / 24 = 41,666,666.67 becomes
    // 41,666,667, while a thirtieth, 33,333,333.33, is rounded down.
    const Case cases[] = {
        { FrameRate::twentyfour,    0, 24.0,  41'666'667 },
        { FrameRate::thirty,        1, 30.0,  33'333'333 },
        { FrameRate::sixty,         2, 60.0,  16'666'667 },
        { FrameRate::hundredTwenty, 3, 120.0, 8'333'333 },
    };
    // Fails when a rate is added to the table without a row here, and stops the test before the
    // table is indexed.
    ASSERT_EQ (std::size (cases), frameRateCases.size());
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.index);
        EXPECT_EQ (static_cast<int> (each.rate), each.index);
        EXPECT_EQ (frameRateCases[static_cast<std::size_t> (each.index)].rate, each.rate);
        EXPECT_EQ (framesPerSecond (each.rate), each.framesPerSecond);
        EXPECT_EQ (std::chrono::nanoseconds (tickInterval (each.rate)).count(), each.intervalNanoseconds);
    }
}

TEST (SharedRenderSettings, StartAtThirtyAnd1280x720At16x9)
{
    EXPECT_EQ (sharedFPS(), FrameRate::thirty);
    const auto size = sharedRenderSize();
    EXPECT_EQ (size.renderSize, RenderSize::Size::p1280x720);
    EXPECT_EQ (size.aspectRatio, RenderSize::AspectRatio::r16x9);
    EXPECT_EQ (size.width, 1280.0);
    EXPECT_EQ (size.height, 720.0);
}

TEST (SharedRenderSettings, AReaderNeverSeesHalfOfANewSize)
{
    // The two sizes differ in preset and in aspect, so a value put together from parts of both
    // equals neither.
    const RenderSize first (RenderSize::Size::p320x180, RenderSize::AspectRatio::r9x16);
    const RenderSize second (RenderSize::Size::p1920x1080, RenderSize::AspectRatio::r4x3);
    const auto saved = sharedRenderSize();

    std::atomic<bool> writing { true };
    std::thread writer ([&]
    {
        for (int i = 0; i < 20'000; ++i)
            setSharedRenderSize (i % 2 == 0 ? first : second);
        writing = false;
    });
    int mixed = 0;
    while (writing)
    {
        const auto seen = sharedRenderSize();
        // The size from before the test is allowed too, since the reader may get there before the
        // first write.
        if (seen != first && seen != second && seen != saved)
            ++mixed;
    }
    // Joined before the saved size is restored, so that no write of the other thread can follow
    // it.
    writer.join();
    setSharedRenderSize (saved);
    EXPECT_EQ (mixed, 0);
}

} // namespace qv::test
