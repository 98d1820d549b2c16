#pragma once

#include "platform/dispatch/MainQueue.h"

#include <chrono>

namespace qv::testing {

// A main queue whose clock the test moves: timers (the autosave's 30 seconds among them) come due
// when the test says, without waiting.
struct ManualClockQueue
{
    MainQueue::Clock::time_point now = MainQueue::Clock::time_point {} + std::chrono::hours (1);
    MainQueue queue { [this] { return now; } };

    // Moves the clock on and runs what has come due.
    int advance (std::chrono::milliseconds by)
    {
        now += by;
        return queue.pump();
    }
};

} // namespace qv::testing
