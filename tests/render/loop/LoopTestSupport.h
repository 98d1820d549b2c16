#pragma once

#include "render/loop/RenderSubscriber.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

// Long enough for a tick on a loaded two-core machine; only waits for something to happen.
inline constexpr auto tickWait = std::chrono::seconds (2);

// True once the predicate, evaluated inside the render queue between ticks, holds.
template <class Predicate>
bool waitOnRenderQueue (Predicate&& predicate, std::chrono::steady_clock::duration limit = tickWait)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        if (onRenderQueue ([&predicate] { return static_cast<bool> (predicate()); }))
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// Runs the work on a thread of its own. A deadlock would hang the whole test run, so when the work
// has not ended well within the limit the process ends with a message instead.
inline void runOrAbortOnHang (const char* what, std::function<void()> work,
                              std::chrono::seconds limit = std::chrono::seconds (60))
{
    std::packaged_task<void()> task (std::move (work));
    auto done = task.get_future();
    std::thread runner (std::move (task));
    if (done.wait_for (limit) != std::future_status::ready)
    {
        std::fprintf (stderr, "%s did not finish: deadlock\n", what);
        std::abort();
    }
    runner.join();
    done.get();
}

// The names of the subscribers in the order they rendered. Touched only on the render queue.
using RenderLog = std::vector<std::string>;

// A subscriber that writes its name into a log on every render and then runs an optional step.
class LoggingSubscriber final : public RenderSubscriber
{
public:
    LoggingSubscriber (std::string subscriberName, std::shared_ptr<RenderLog> renderLog, Uuid subscriberId = Uuid::random())
        : name (std::move (subscriberName)), log (std::move (renderLog)), identity (subscriberId)
    {
    }

    Uuid id() const override { return identity; }

    void render() override
    {
        log->push_back (name);
        if (onRender)
            onRender();
    }

    const std::string name;
    std::function<void()> onRender;

private:
    std::shared_ptr<RenderLog> log;
    Uuid identity;
};

} // namespace qv::test
