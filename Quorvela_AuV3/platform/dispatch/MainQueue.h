#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

// The queue of work for the main (message) thread. Any thread may post; the main thread
// runs the work when it drains the queue. In the plug-in a waker asks the JUCE message
// loop to drain; headless tests drain it themselves with pump().
class MainQueue
{
public:
    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;
    // Asks the main thread to drain soon: at once, or after the given delay.
    using Waker = std::function<void (std::chrono::milliseconds delay)>;

    // A queue timed by the given clock (the steady clock when empty).
    explicit MainQueue (TimeSource timeSource = {});

    MainQueue (const MainQueue&) = delete;
    MainQueue& operator= (const MainQueue&) = delete;

    // The process's main queue: there is one main thread per process.
    static MainQueue& shared();

    // Any thread. The queue is not touched once the work is in: the main thread may run it and
    // destroy the queue before post returns.
    void post (std::function<void()> work);

    // Runs the work once the delay has passed, on the main thread.
    void postAfter (std::chrono::milliseconds delay, std::function<void()> work);

    // Installs (or removes, with an empty function) the waker of the host's message loop.
    void setWaker (Waker waker);

    // Runs every posted block and every timed block that is due, including those that the
    // blocks post themselves, and returns how many ran. The calling thread counts as the main
    // thread from then on.
    int pump();

    // Pumps until the predicate holds or the timeout passes, sleeping while nothing is due.
    // For headless tests that wait on work posted from other threads. Returns the predicate.
    bool pumpUntil (const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // True on the thread that last drained the queue.
    bool isMainThread() const;

    // Number of timed blocks not yet run.
    std::size_t pendingTimers() const;

private:
    struct Timed
    {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> work;
    };

    Clock::time_point now() const;
    static void wake (const std::shared_ptr<Waker>& waker, std::chrono::milliseconds delay);
    bool takeNext (std::function<void()>& work);

    TimeSource timeSource;
    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> ready;
    std::vector<Timed> timers;
    std::uint64_t nextOrder = 0;
    std::shared_ptr<Waker> waker;
    std::thread::id mainThread;
};

} // namespace qv
