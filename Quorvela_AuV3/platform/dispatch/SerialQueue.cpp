#include "platform/dispatch/SerialQueue.h"

#include "platform/Console.h"

#include <pthread.h>

namespace qv {

namespace {

// The queue whose block the current thread is running, if any.
thread_local const SerialQueue* currentQueue = nullptr;

} // namespace

SerialQueue::SerialQueue (std::string label)
    : queueLabel (std::move (label))
{
    worker = std::thread ([this] { run(); });
    // Thread names are limited to 15 characters; keep the end of the label, its most telling part.
    const auto shortName = queueLabel.size() > 15 ? queueLabel.substr (queueLabel.size() - 15) : queueLabel;
    pthread_setname_np (worker.native_handle(), shortName.c_str());
}

SerialQueue::~SerialQueue()
{
    {
        const std::lock_guard lock (mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

bool SerialQueue::isCurrent() const noexcept
{
    return currentQueue == this;
}

void SerialQueue::async (std::function<void()> block)
{
    enqueue (std::move (block));
}

void SerialQueue::asyncAfter (Clock::duration delay, std::function<void()> block)
{
    const auto now = Clock::now();
    // A delay too long for the clock waits until the end of its time rather than wrapping round.
    const auto due = delay >= Clock::time_point::max() - now ? Clock::time_point::max() : now + delay;
    {
        const std::lock_guard lock (mutex);
        delayed.emplace (due, std::move (block));
    }
    // The worker may be asleep until a later due time.
    wake.notify_one();
}

void SerialQueue::enqueue (std::function<void()> block)
{
    {
        const std::lock_guard lock (mutex);
        pending.push_back (std::move (block));
    }
    wake.notify_one();
}

void SerialQueue::queueDueBlocks()
{
    if (delayed.empty())
        return;
    const auto due = stopping ? delayed.end() : delayed.upper_bound (Clock::now());
    for (auto each = delayed.begin(); each != due; ++each)
        pending.push_back (std::move (each->second));
    delayed.erase (delayed.begin(), due);
}

void SerialQueue::run()
{
    currentQueue = this;
    for (;;)
    {
        std::function<void()> block;
        {
            std::unique_lock lock (mutex);
            for (;;)
            {
                // Blocks queued before the queue went away still run, delayed ones at once, so no
                // hand-over is lost.
                queueDueBlocks();
                if (! pending.empty())
                    break;
                if (stopping)
                    return;
                if (delayed.empty())
                    wake.wait (lock);
                else
                    wake.wait_until (lock, delayed.begin()->first);
            }
            block = std::move (pending.front());
            pending.pop_front();
        }

        try
        {
            block();
        }
        catch (const std::exception& error)
        {
            consoleLine ("[" + queueLabel + "] block failed: " + error.what());
        }
        catch (...)
        {
            consoleLine ("[" + queueLabel + "] block failed with an unknown error");
        }
    }
}

} // namespace qv
