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

void SerialQueue::enqueue (std::function<void()> block)
{
    {
        const std::lock_guard lock (mutex);
        pending.push_back (std::move (block));
    }
    wake.notify_one();
}

void SerialQueue::run()
{
    currentQueue = this;
    for (;;)
    {
        std::function<void()> block;
        {
            std::unique_lock lock (mutex);
            wake.wait (lock, [this] { return stopping || ! pending.empty(); });
            // Blocks queued before the queue went away still run, so no hand-over is lost.
            if (pending.empty())
                return;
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
