#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace qv {

// A thread of its own that calls a tick at a fixed interval until it is stopped: the first tick
// at once, then one at each deadline. Deadlines follow each other by exactly the interval on the
// steady clock, so the rate does not drift with the time a tick takes; after a tick that overran
// by more than one interval the schedule starts again from that moment instead of catching up
// with a burst. Made, stopped and destroyed on any thread except its own.
class RenderThreadLoop
{
public:
    using Clock = std::chrono::steady_clock;

    // Runs on the loop's thread with the moment the tick was due. The token is the loop's: a tick
    // that waits on something should give up when it is stopped. A tick that throws is reported on
    // the console and the loop goes on.
    using Tick = std::function<void (std::stop_token, Clock::time_point due)>;

    // Starts ticking at once. The interval must be positive.
    RenderThreadLoop (Clock::duration interval, Tick tick);

    // Stops and waits for the thread to end.
    ~RenderThreadLoop();

    RenderThreadLoop (const RenderThreadLoop&) = delete;
    RenderThreadLoop& operator= (const RenderThreadLoop&) = delete;

    // Asks the thread to end without waiting for it: no tick starts afterwards and a wait
    // between ticks ends at once.
    void requestStop() noexcept;

    Clock::duration interval() const noexcept { return tickInterval; }

    // The deadline after a tick that was due at previous and ended at now.
    static Clock::time_point nextDeadline (Clock::time_point previous, Clock::duration interval,
                                           Clock::time_point now) noexcept;

private:
    void run (std::stop_token stop);
    void runTick (const std::stop_token& stop, Clock::time_point due) noexcept;

    const Clock::duration tickInterval;
    const Tick tick;
    std::mutex sleepMutex;
    std::condition_variable_any sleeping;
    // Last, so that the thread starts after everything it reads is made.
    std::jthread thread;
};

} // namespace qv
