/*
 * Exercises a queue that takes closures from several threads and runs them when its own thread
 * pumps it, and a debouncer that delays keyed operations through such a queue. The timing tests
 * swap the real clock for one moved by hand, so they follow a fixed rhythm: post, advance, pump,
 * then look. Advancing alone runs nothing, because due work is only picked up by a pump.
 */
#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A main queue on a clock the test moves by hand.
struct ManualClockQueue
{
    // Declared before the queue, so it is initialised by the time the queue can first read the
    // clock.
    MainQueue::Clock::time_point now {};
    // The clock function holds this object's address, so the struct has to stay where it was
    // built.
    MainQueue queue { [this] { return now; } };

    void advance (std::chrono::milliseconds by) { now += by; }
};

TEST (MainQueue, WorkPostedFromAnyThreadRunsWhenTheMainThreadPumps)
{
    MainQueue queue;
    std::vector<int> order;
    std::thread other ([&] { queue.post ([&] { order.push_back (1); }); });
    // Joining before the second post fixes the posting order, which the expected { 1, 2 } depends
    // on.
    other.join();
    queue.post ([&] { order.push_back (2); });

    EXPECT_TRUE (order.empty());
    EXPECT_EQ (queue.pump(), 2);
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE (queue.isMainThread());
}

TEST (MainQueue, WorkPostedByWorkRunsInTheSamePump)
{
    MainQueue queue;
    int depth = 0;
    queue.post ([&] { ++depth; queue.post ([&] { ++depth; }); });
    queue.pump();
    EXPECT_EQ (depth, 2);
}

TEST (MainQueue, TimedWorkRunsOnlyOnceDueAndInDeadlineOrder)
{
    ManualClockQueue clock;
    std::vector<std::string> ran;
    // The later deadline is posted first, so posting order alone would give the wrong result. The
    // two 10 ms entries share a deadline and must keep the order they were posted in.
    clock.queue.postAfter (30ms, [&] { ran.push_back ("late"); });
    clock.queue.postAfter (10ms, [&] { ran.push_back ("early"); });
    clock.queue.postAfter (10ms, [&] { ran.push_back ("early, posted second"); });

    clock.queue.pump();
    EXPECT_TRUE (ran.empty());

    clock.advance (10ms);
    clock.queue.pump();
    EXPECT_EQ (ran, (std::vector<std::string> { "early", "early, posted second" }));

    // 10 + 20 = 30 ms, exactly the deadline of "late": work counts as due when the clock reaches
    // its time, not only once it is past.
    clock.advance (20ms);
    clock.queue.pump();
    EXPECT_EQ (ran.back(), "late");
    EXPECT_EQ (clock.queue.pendingTimers(), 0u);
}

TEST (MainQueue, WakerIsAskedToDrainWithTheDelay)
{
    MainQueue queue;
    std::vector<long> delays;
    queue.setWaker ([&] (std::chrono::milliseconds delay) { delays.push_back (delay.count()); });
    queue.post ([] {});
    queue.postAfter (250ms, [] {});
    // An empty function removes the waker, so the post after it adds no third delay.
    queue.setWaker ({});
    queue.post ([] {});
    EXPECT_EQ (delays, (std::vector<long> { 0, 250 }));
}

TEST (MainQueue, PumpUntilWaitsForWorkFromAnotherThread)
{
    MainQueue queue;
    std::atomic<bool> arrived { false };
    std::thread worker ([&]
    {
        std::this_thread::sleep_for (20ms);
        queue.post ([&] { arrived = true; });
    });
    EXPECT_TRUE (queue.pumpUntil ([&] { return arrived.load(); }, 10s));
    worker.join();
}

TEST (Debouncer, ALaterCallWithTheSameKeyReplacesThePendingOne)
{
    ManualClockQueue clock;
    Debouncer debouncer (clock.queue);
    std::vector<std::string> ran;

    debouncer.debounce ("save", 100ms, [&] { ran.push_back ("first"); });
    clock.advance (60ms);
    debouncer.debounce ("save", 100ms, [&] { ran.push_back ("second"); });
    debouncer.debounce ("other", 100ms, [&] { ran.push_back ("other"); });

    // The clock now reads 120 ms. The replaced call would have been due at 100, while "second" and
    // "other", both made at 60, are due at 160.
    clock.advance (60ms);
    clock.queue.pump();
    EXPECT_TRUE (ran.empty()) << "the first call was replaced, the second is not yet due";
    EXPECT_TRUE (debouncer.isPending ("save"));

    clock.advance (40ms);
    clock.queue.pump();
    EXPECT_EQ (ran, (std::vector<std::string> { "second", "other" }));
    EXPECT_FALSE (debouncer.isPending ("save"));
}

TEST (Debouncer, CancelledOrOrphanedOperationsNeverRun)
{
    ManualClockQueue clock;
    int ran = 0;
    {
        Debouncer debouncer (clock.queue);
        debouncer.debounce ("a", 10ms, [&] { ++ran; });
        debouncer.cancel ("a");
        // Still pending when the debouncer goes out of scope, while the queue lives on and is
        // pumped past the deadline.
        debouncer.debounce ("b", 10ms, [&] { ++ran; });
    }
    clock.advance (20ms);
    clock.queue.pump();
    EXPECT_EQ (ran, 0);
}

} // namespace
} // namespace qv
