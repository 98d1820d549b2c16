/*
 * Exercises a queue that runs blocks one at a time on its own thread, submitted with or without
 * waiting, with a delay, or tied to an object's lifetime. Many tests end with an empty sync:
 * blocks run in submission order, so when it returns, the plain blocks queued earlier have
 * finished and their results can be read. Blocks write to locals by reference, and destroying a
 * queue runs what is still pending, so those locals must be declared before the queue or be
 * finished with by then.
 */
#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Clock = SerialQueue::Clock;

TEST (SerialQueue, RunsBlocksOneAtATimeInSubmissionOrderPerProducer)
{
    SerialQueue queue ("test.serial");
    constexpr int producers = 4;
    constexpr int blocksEach = 500;

    std::atomic<int> running { 0 };
    // A plain bool is enough: it is written only inside blocks and read after the final sync.
    bool overlapped = false;
    std::vector<std::vector<int>> seen (producers);

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            for (int i = 0; i < blocksEach; ++i)
                queue.async ([&, p, i]
                {
                    // fetch_add returns the value before the addition, so anything but 0 means
                    // another block was between this line and the matching fetch_sub.
                    if (running.fetch_add (1) != 0)
                        overlapped = true;
                    seen[static_cast<std::size_t> (p)].push_back (i);
                    running.fetch_sub (1);
                });
        });
    for (auto& thread : threads)
        thread.join();
    // The producers have been joined, so this block is queued behind all 2000 of theirs and
    // returns only after the last of them.
    queue.sync ([] {});

    EXPECT_FALSE (overlapped);
    for (const auto& order : seen)
    {
        ASSERT_EQ (order.size(), static_cast<std::size_t> (blocksEach));
        for (int i = 0; i < blocksEach; ++i)
            EXPECT_EQ (order[static_cast<std::size_t> (i)], i);
    }
}

TEST (SerialQueue, SyncReturnsTheResultAndRunsOnTheQueue)
{
    SerialQueue queue ("test.sync");
    EXPECT_FALSE (queue.isCurrent());
    EXPECT_TRUE (queue.sync ([&] { return queue.isCurrent(); }));
    EXPECT_EQ (queue.sync ([] { return 42; }), 42);
}

TEST (SerialQueue, SyncFromInsideTheQueueRunsInlineInsteadOfDeadlocking)
{
    SerialQueue queue ("test.reentrant");
    const int result = queue.sync ([&]
    {
        // Three nested calls on the queue's own thread: the innermost gives 7, the middle one
        // doubles it to 14, and the outer one passes that on. If an inner call queued its block
        // and waited, it would wait for itself forever.
        return queue.sync ([&] { return queue.sync ([] { return 7; }) * 2; });
    });
    EXPECT_EQ (result, 14);

    std::atomic<bool> ran { false };
    queue.async ([&] { queue.sync ([&] { ran = true; }); });
    queue.sync ([] {});
    EXPECT_TRUE (ran);
}

TEST (SerialQueue, SyncPassesExceptionsToTheCallerAndTheQueueGoesOn)
{
    SerialQueue queue ("test.throw");
    EXPECT_THROW (queue.sync ([]() -> int { throw std::runtime_error ("bad block"); }), std::runtime_error);

    testing::internal::CaptureStderr();
    queue.async ([] { throw std::runtime_error ("async failure"); });
    // Does two jobs: it shows that the queue outlives a throwing block, and it waits until that
    // block has run, so its message is in the captured output before that is read.
    EXPECT_EQ (queue.sync ([] { return 1; }), 1);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("async failure"), std::string::npos);
}

TEST (SerialQueue, AsyncWeakSkipsAnObjectReleasedBeforeTheBlockRuns)
{
    SerialQueue queue ("test.weak");
    struct Target { int writes = 0; };

    auto kept = std::make_shared<Target>();
    auto released = std::make_shared<Target>();
    std::weak_ptr<Target> watch = released;

    // Hold the queue so both blocks are pending while one object goes away.
    std::promise<void> gate;
    // A shared future can be copied, and so can the closure that captures it; a plain future would
    // make the closure move-only.
    auto opened = gate.get_future().share();
    queue.async ([opened] { opened.wait(); });
    queue.asyncWeak (kept, [] (Target& target) { ++target.writes; });
    queue.asyncWeak (released, [] (Target& target) { ++target.writes; });
    // Drops the test's only strong reference while both blocks wait behind the gate.
    released.reset();
    // Has to come before the sync below, which would otherwise wait forever behind the block that
    // waits for the gate.
    gate.set_value();
    queue.sync ([] {});

    EXPECT_EQ (kept->writes, 1);
    EXPECT_TRUE (watch.expired());
}

TEST (SerialQueue, AHandOverBetweenTicksIsNeverSeenHalfApplied)
{
    // Two fields that must change together: a tick running inside the queue always sees
    // them equal, however the main side interleaves its synchronous hand-overs.
    SerialQueue queue ("test.ticks");
    // Neither field is atomic or locked. Both are touched only inside blocks on the queue, the
    // final read included.
    int minimum = 0;
    int maximum = 0;
    std::atomic<bool> torn { false };
    std::atomic<bool> stop { false };

    std::thread ticker ([&]
    {
        while (! stop)
            queue.sync ([&] { if (minimum != maximum) torn = true; });
    });

    // The yield between the two writes invites the ticker in at the one moment when the fields
    // differ, for example 5 and 4.
    for (int i = 1; i <= 2000; ++i)
        queue.sync ([&, i] { minimum = i; std::this_thread::yield(); maximum = i; });

    stop = true;
    ticker.join();
    EXPECT_FALSE (torn);
    EXPECT_EQ (queue.sync ([&] { return maximum; }), 2000);
}

TEST (SerialQueue, BlocksQueuedBeforeDestructionStillRun)
{
    std::atomic<int> ran { 0 };
    {
        SerialQueue queue ("test.drain");
        for (int i = 0; i < 100; ++i)
            queue.async ([&] { ++ran; });
    }
    EXPECT_EQ (ran, 100);
}

TEST (SerialQueue, DelayedBlocksRunOnTheQueueByDueTimeAndHoldUpNoOther)
{
    std::vector<std::string> order; // written on the queue only
    // Set as the last act of the late block, so once the future is ready the times and the flag
    // written before it can be read here.
    std::promise<void> lateRan;
    Clock::time_point earlyAt;
    Clock::time_point lateAt;
    bool onTheQueue = true;
    // Last, so that the block still pending when it goes finds what it writes.
    SerialQueue queue ("test.delayed");

    const auto submitted = Clock::now();
    // Far apart, so that the early block (and the block it delays by nothing) has run long
    // before the late one is due, however loaded the machine.
    queue.asyncAfter (1000ms, [&]
    {
        order.push_back ("late");
        lateAt = Clock::now();
        onTheQueue = onTheQueue && queue.isCurrent();
        lateRan.set_value();
    });
    queue.asyncAfter (50ms, [&]
    {
        order.push_back ("early");
        earlyAt = Clock::now();
        onTheQueue = onTheQueue && queue.isCurrent();
        // Delayed from inside the queue: due before the late one, so it runs first.
        queue.asyncAfter (0ms, [&] { order.push_back ("again"); });
    });
    // Not due while the test runs. It runs when the queue is destroyed, after the checks, so
    // "hour" is missing from the expected order.
    queue.asyncAfter (1h, [&] { order.push_back ("hour"); });
    queue.async ([&] { order.push_back ("plain"); });
    // Neither waits for the delayed blocks in front of it.
    queue.sync ([&] { order.push_back ("sync"); });

    ASSERT_EQ (lateRan.get_future().wait_for (20s), std::future_status::ready);
    EXPECT_EQ (queue.sync ([&] { return order; }), (std::vector<std::string> { "plain", "sync", "early", "again", "late" }));
    // Only lower bounds are checked: a loaded machine may run a block late, but it must not run
    // early.
    EXPECT_GE (earlyAt - submitted, 50ms);
    EXPECT_GE (lateAt - submitted, 1000ms);
    EXPECT_TRUE (onTheQueue);
}

TEST (SerialQueue, DelayedAndPlainBlocksFromManyThreadsRunOnceEachOneAtATime)
{
    constexpr int producers = 4;
    constexpr int blocksEach = 200;
    std::atomic<int> running { 0 };
    std::atomic<int> ran { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<bool> early { false };
    std::promise<void> allRan;
    SerialQueue queue ("test.delayedmany");

    // Makes one counted block. The time is captured by value because the parameter is gone when
    // the block runs; everything else is a reference to a local that outlives the queue.
    const auto block = [&] (Clock::time_point notBefore)
    {
        return [&, notBefore]
        {
            if (running.fetch_add (1) != 0)
                overlapped = true;
            if (Clock::now() < notBefore)
                early = true;
            running.fetch_sub (1);
            // Adding 1 to the previous count gives 800 in exactly one block, so the promise is set
            // once; setting it again would throw.
            if (ran.fetch_add (1) + 1 == producers * blocksEach)
                allRan.set_value();
        };
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            for (int i = 0; i < blocksEach; ++i)
            {
                // Alternates plain and delayed blocks, with neighbouring producers starting on
                // opposite kinds. Delays cycle from 0 to 6 ms, so later submissions often fall due
                // before earlier ones.
                if ((i + p) % 2 == 0)
                {
                    queue.async (block (Clock::time_point::min()));
                    continue;
                }
                const auto delay = std::chrono::milliseconds (i % 7);
                // The earliest allowed time is taken before asyncAfter is entered, so a deadline
                // the queue computes from its own later reading cannot fall before it.
                queue.asyncAfter (delay, block (Clock::now() + delay));
            }
        });
    for (auto& thread : threads)
        thread.join();

    ASSERT_EQ (allRan.get_future().wait_for (5s), std::future_status::ready);
    // The promise is set from inside the last block, so this sync also waits for that block to
    // return.
    EXPECT_EQ (queue.sync ([&] { return ran.load(); }), producers * blocksEach);
    EXPECT_FALSE (overlapped);
    EXPECT_FALSE (early);
}

TEST (SerialQueue, DelayedBlocksStillPendingRunAtOnceWhenTheQueueGoes)
{
    std::vector<int> order;
    {
        SerialQueue queue ("test.delayeddrain");
        queue.asyncAfter (2h, [&] { order.push_back (2); });
        queue.asyncAfter (1h, [&]
        {
            order.push_back (1);
            // Blocks that the draining queue is handed still run, delayed ones at once.
            queue.asyncAfter (1h, [&] { order.push_back (4); });
            queue.async ([&] { order.push_back (3); });
        });
        // Adding this delay to a clock reading past its epoch would overflow, yet the block must
        // still sort behind those due in one and two hours.
        queue.asyncAfter (Clock::duration::max(), [&] { order.push_back (5); });
        queue.async ([&] { order.push_back (0); });
    }
    // The plain block comes first, then the delayed ones by deadline: 1 h, 2 h, maximum. Blocks 3
    // and 4, handed over during the drain, follow with the plain one ahead of the delayed one.
    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 5, 3, 4 }));
}

} // namespace
} // namespace qv
