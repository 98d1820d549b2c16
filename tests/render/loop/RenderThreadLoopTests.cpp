/*
 * Checks the loop that calls a tick at a fixed interval on a thread of its own. The deadline rule
 * is tested as plain arithmetic on made-up times, with no thread involved. The other tests run
 * real loops, count ticks in an atomic shared with the test thread, and rely on the loop's
 * destructor to stop and finish it before the final count or output is read.
 */
#include "render/loop/RenderThreadLoop.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace qv::test {

namespace {

using Clock = RenderThreadLoop::Clock;
using std::chrono::milliseconds;

// Waits until the counter reaches the count.
bool waitForCount (const std::atomic<int>& counter, int count)
{
    // The wait has a limit, so a loop that does not tick fails its test instead of blocking it. A
    // count already passed is accepted as well, since ticks go on while the test looks.
    const auto giveUp = Clock::now() + tickWait;
    while (counter.load() < count)
    {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (milliseconds (1));
    }
    return true;
}

} // namespace

TEST (RenderThreadLoop, NextDeadlineKeepsTheScheduleUnlessATickOverranByMoreThanAnInterval)
{
    struct Case
    {
        const char* what;
        int nowMs;
        int expectedMs;
    };
    // The tick was due at 100 ms; the interval is 10 ms.
    const Case cases[] = {
        { "ended early in its slot", 103, 110 },
        { "ended exactly at the next deadline", 110, 110 },
        { "overran by less than an interval", 115, 110 },
        { "overran by exactly an interval", 120, 110 },
        { "overran by more than an interval", 121, 121 },
        { "overran by several intervals", 187, 187 },
    };
    const Clock::time_point origin;
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto next = RenderThreadLoop::nextDeadline (origin + milliseconds (100), milliseconds (10),
                                                          origin + milliseconds (each.nowMs));
        EXPECT_EQ (next, origin + milliseconds (each.expectedMs));
    }
}

TEST (RenderThreadLoop, ChainedDeadlinesStayOnTheGridOfTheFirst)
{
    // Ticks that each take a varying part of their slot never move the grid.
    const Clock::time_point origin;
    const auto interval = std::chrono::nanoseconds (16'666'667);
    auto deadline = origin;
    // Each tick ends between 0/8 and 6/8 of its slot, before the next deadline. Every step must
    // then add exactly one interval, and a single nanosecond of drift would show in the sum.
    for (int tick = 1; tick <= 1000; ++tick)
        deadline = RenderThreadLoop::nextDeadline (deadline, interval, deadline + (interval * (tick % 7)) / 8);
    EXPECT_EQ (deadline, origin + interval * 1000);
}

TEST (RenderThreadLoop, RefusesAnIntervalThatIsNotPositiveAndAMissingTick)
{
    for (const auto interval : { Clock::duration::zero(), -Clock::duration (milliseconds (1)) })
        EXPECT_THROW (RenderThreadLoop (interval, [] (std::stop_token, Clock::time_point) {}), std::invalid_argument);
    EXPECT_THROW (RenderThreadLoop (milliseconds (1), nullptr), std::invalid_argument);
}

TEST (RenderThreadLoop, TicksAtOnceAndAStopEndsALongSleep)
{
    std::atomic<int> ticks { 0 };
    runOrAbortOnHang ("stopping a loop between ticks an hour apart", [&ticks]
    {
        // One tick within the wait shows that the first does not wait out the interval. Leaving
        // this lambda destroys the loop, which must wake from its hour's sleep and must not tick
        // once more.
        RenderThreadLoop loop (std::chrono::hours (1), [&ticks] (std::stop_token, Clock::time_point) { ++ticks; });
        EXPECT_TRUE (waitForCount (ticks, 1));
    });
    EXPECT_EQ (ticks.load(), 1);
}

TEST (RenderThreadLoop, AStopReachesATickThatWaitsThroughItsToken)
{
    // A tick that waits for something that never comes ends when the loop is stopped.
    std::atomic<int> waiting { 0 };
    runOrAbortOnHang ("stopping a loop whose tick waits", [&waiting]
    {
        RenderThreadLoop loop (milliseconds (1), [&waiting] (std::stop_token stop, Clock::time_point)
        {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock (mutex);
            // Counted just before the wait, so the stop may be requested before the wait has
            // begun. It is not lost, because this form of wait checks the token before it sleeps.
            ++waiting;
            // The predicate is always false and nothing notifies, which leaves the token as the
            // one way out.
            never.wait (lock, stop, [] { return false; });
        });
        EXPECT_TRUE (waitForCount (waiting, 1));
        loop.requestStop();
    });
    EXPECT_EQ (waiting.load(), 1);
}

TEST (RenderThreadLoop, ATickThatThrowsDoesNotEndTheLoop)
{
    std::atomic<int> ticks { 0 };
    ::testing::internal::CaptureStderr();
    {
        // The loop lives in this inner block, so its thread has ended before the captured output
        // is read.
        RenderThreadLoop loop (milliseconds (1), [&ticks] (std::stop_token, Clock::time_point)
        {
            // Counted before the throw, so the failed tick is the first of the three awaited and
            // two more must follow it.
            if (++ticks == 1)
                throw std::runtime_error ("first tick fails");
        });
        EXPECT_TRUE (waitForCount (ticks, 3));
    }
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Render loop tick failed: first tick fails"), std::string::npos);
}

} // namespace qv::test
