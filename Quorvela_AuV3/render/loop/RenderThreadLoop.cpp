#include "render/loop/RenderThreadLoop.h"

#include "platform/Console.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace qv {

RenderThreadLoop::RenderThreadLoop (Clock::duration interval, Tick tickToRun)
    : tickInterval (interval),
      tick (std::move (tickToRun))
{
    if (tickInterval <= Clock::duration::zero())
        throw std::invalid_argument ("RenderThreadLoop: the interval must be positive");
    if (! tick)
        throw std::invalid_argument ("RenderThreadLoop: no tick to run");

    thread = std::jthread ([this] (std::stop_token stop) { run (std::move (stop)); });
}

RenderThreadLoop::~RenderThreadLoop()
{
    requestStop();
    // The jthread joins as it goes.
}

void RenderThreadLoop::requestStop() noexcept
{
    thread.request_stop();
}

RenderThreadLoop::Clock::time_point RenderThreadLoop::nextDeadline (Clock::time_point previous, Clock::duration interval,
                                                                    Clock::time_point now) noexcept
{
    const auto next = previous + interval;
    // A deadline missed by less than an interval is still kept, so one slow tick costs no frame;
    // beyond that the frames are lost and ticking them all at once would only stall the next ones.
    return now - next > interval ? now : next;
}

void RenderThreadLoop::runTick (const std::stop_token& stop, Clock::time_point due) noexcept
{
    // An exception leaving the thread would end the process; the loop reports it and goes on.
    try
    {
        tick (stop, due);
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Render loop tick failed: ") + error.what());
    }
    catch (...)
    {
        consoleLine ("Render loop tick failed with an unknown error");
    }
}

void RenderThreadLoop::run (std::stop_token stop)
{
    auto deadline = Clock::now();
    while (! stop.stop_requested())
    {
        runTick (stop, deadline);
        deadline = nextDeadline (deadline, tickInterval, Clock::now());

        // Sleeps until the deadline; a stop request wakes it at once.
        std::unique_lock lock (sleepMutex);
        sleeping.wait_until (lock, stop, deadline, [] { return false; });
    }
}

} // namespace qv
