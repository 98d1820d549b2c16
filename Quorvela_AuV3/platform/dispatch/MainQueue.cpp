#include "platform/dispatch/MainQueue.h"

#include "platform/NoDestructor.h"
#include <algorithm>
#include <tuple>

namespace qv {

MainQueue::MainQueue (TimeSource source)
    : timeSource (std::move (source))
{
}

MainQueue& MainQueue::shared()
{
    static NoDestructor<MainQueue> queue ([] { return MainQueue {}; });
    return queue.get();
}

MainQueue::Clock::time_point MainQueue::now() const
{
    return timeSource ? timeSource() : Clock::now();
}

void MainQueue::post (std::function<void()> work)
{
    std::shared_ptr<Waker> current;
    {
        const std::lock_guard lock (mutex);
        ready.push_back (std::move (work));
        current = waker;
        // Told under the lock: once it is released the work may run and the queue may be gone,
        // so nothing of the queue is touched after it.
        posted.notify_all();
    }
    wake (current, std::chrono::milliseconds (0));
}

void MainQueue::postAfter (std::chrono::milliseconds delay, std::function<void()> work)
{
    std::shared_ptr<Waker> current;
    {
        const std::lock_guard lock (mutex);
        timers.push_back ({ now() + delay, nextOrder++, std::move (work) });
        current = waker;
        posted.notify_all();
    }
    wake (current, delay);
}

void MainQueue::setWaker (Waker newWaker)
{
    const std::lock_guard lock (mutex);
    waker = newWaker ? std::make_shared<Waker> (std::move (newWaker)) : nullptr;
}

void MainQueue::wake (const std::shared_ptr<Waker>& waker, std::chrono::milliseconds delay)
{
    // Called outside the lock: the waker may post to the host loop, which may drain at once.
    // The waker is the caller's own copy, so the queue may already be gone.
    if (waker)
        (*waker) (delay);
}

bool MainQueue::takeNext (std::function<void()>& work)
{
    const std::lock_guard lock (mutex);
    if (! ready.empty())
    {
        work = std::move (ready.front());
        ready.pop_front();
        return true;
    }

    // The earliest due timer; timers due at the same time run in the order they were posted.
    const auto current = now();
    auto due = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->due <= current && (due == timers.end() || std::tie (it->due, it->order) < std::tie (due->due, due->order)))
            due = it;

    if (due == timers.end())
        return false;

    work = std::move (due->work);
    timers.erase (due);
    return true;
}

int MainQueue::pump()
{
    {
        const std::lock_guard lock (mutex);
        mainThread = std::this_thread::get_id();
    }

    int count = 0;
    std::function<void()> work;
    while (takeNext (work))
    {
        work();
        ++count;
    }
    return count;
}

bool MainQueue::pumpUntil (const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        pump();
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;

        std::unique_lock lock (mutex);
        posted.wait_for (lock, std::chrono::milliseconds (5), [this] { return ! ready.empty(); });
    }
}

bool MainQueue::isMainThread() const
{
    const std::lock_guard lock (mutex);
    return mainThread == std::this_thread::get_id();
}

std::size_t MainQueue::pendingTimers() const
{
    const std::lock_guard lock (mutex);
    return timers.size();
}

} // namespace qv
