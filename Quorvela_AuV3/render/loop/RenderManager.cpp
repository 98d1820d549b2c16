#include "render/loop/RenderManager.h"

#include "platform/Console.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace qv {

namespace {

// Whether a step sent to the render queue has ended. The step and the thread waiting for it share
// it, so a waiter that gives up because its loop stopped leaves the step something to finish.
class StepCompletion
{
public:
    void finish()
    {
        {
            const std::lock_guard guard (mutex);
            done = true;
        }
        ended.notify_all();
    }

    // Returns when the step has ended or the stop is requested, whichever comes first.
    void wait (const std::stop_token& stop)
    {
        std::unique_lock guard (mutex);
        ended.wait (guard, stop, [this] { return done; });
    }

private:
    std::mutex mutex;
    std::condition_variable_any ended;
    bool done = false;
};

} // namespace

RenderManager::RenderManager()
    : consumers (std::make_shared<const Consumers>())
{
}

RenderManager::~RenderManager()
{
    {
        const std::lock_guard guard (loopMutex);
        stopLoop();
    }
    // A step that began before the stop ends before the list goes (the queue is serial); any
    // later step of the stopped loop sees the stop and touches nothing of this manager.
    renderQueue().sync ([this]
    {
        const auto released = std::move (consumers);
    });
}

void RenderManager::subscribe (std::shared_ptr<RenderSubscriber> subscriber)
{
    if (! subscriber)
        throw std::invalid_argument ("RenderManager: no subscriber to subscribe");

    renderQueue().sync ([this, &subscriber] { addConsumer (std::move (subscriber)); });
}

void RenderManager::unsubscribe (const RenderSubscriber& subscriber)
{
    renderQueue().sync ([this, &subscriber] { removeConsumer (subscriber.id()); });
}

void RenderManager::start()
{
    const std::lock_guard guard (loopMutex);
    if (stopped)
        startLoop();
}

void RenderManager::restart()
{
    const std::lock_guard guard (loopMutex);
    if (! stopped)
        stopLoop();
    startLoop();
}

RenderLoopStatus RenderManager::status() const
{
    const std::lock_guard guard (loopMutex);
    RenderLoopStatus current;
    current.isStopped = stopped;
    if (! stopped)
        current.rate = loopRate;
    current.loopsStarted = loopsStarted;
    return current;
}

void RenderManager::addConsumer (std::shared_ptr<RenderSubscriber> subscriber)
{
    const auto id = subscriber->id();
    // One entry per id, whether the same object comes again or another one carrying its id.
    if (std::any_of (consumers->begin(), consumers->end(), [&id] (const auto& present) { return present->id() == id; }))
        return;

    auto changed = std::make_shared<Consumers> (*consumers);
    changed->push_back (std::move (subscriber));
    consumers = std::move (changed);
    updateState();
}

void RenderManager::removeConsumer (const Uuid& id)
{
    auto changed = std::make_shared<Consumers>();
    changed->reserve (consumers->size());
    std::copy_if (consumers->begin(), consumers->end(), std::back_inserter (*changed),
                  [&id] (const auto& present) { return present->id() != id; });
    // The subscribers that left are let go here, on the render queue, unless a tick in progress
    // still holds them.
    consumers = std::move (changed);
    updateState();
}

void RenderManager::updateState()
{
    const std::lock_guard guard (loopMutex);
    if (! consumers->empty() && stopped)
        startLoop();
    else if (consumers->empty() && ! stopped)
        stopLoop();
}

void RenderManager::startLoop()
{
    // The rate is read here only: a running loop keeps its rate until it is started again.
    loopRate = sharedFPS();
    renderThreadLooper = std::make_unique<RenderThreadLoop> (tickInterval (loopRate),
                                                             [this] (std::stop_token stop, RenderThreadLoop::Clock::time_point due) { tick (stop, due); });
    stopped = false;
    ++loopsStarted;
}

void RenderManager::stopLoop()
{
    // Joining is safe from anywhere, the render queue included: the loop's thread waits only for
    // its deadline or for its step on the queue, and it stops waiting for either when asked to stop.
    renderThreadLooper.reset();
    stopped = true;
}

void RenderManager::tick (const std::stop_token& stop, RenderThreadLoop::Clock::time_point due)
{
    const RenderTick frame { std::chrono::duration<double> (due.time_since_epoch()).count() };
    auto completion = std::make_shared<StepCompletion>();
    renderQueue().async ([this, stop, completion, frame]
    {
        // A step whose loop has stopped touches nothing of the manager: the manager stops every
        // loop before it goes, and it waits on the queue for a step already under way.
        if (! stop.stop_requested())
        {
            tickFailed = false;
            renderConsumers (frame);
            endBufferPoolFrame();
            // A failure that stops is reported again when it comes back.
            if (! tickFailed)
                lastReport.clear();
        }
        completion->finish();
    });
    completion->wait (stop);
}

void RenderManager::renderConsumers (const RenderTick& tick)
{
    // Held for the whole tick: a subscriber that changes the subscriptions from its render changes
    // the next tick's list, not this one.
    const auto list = consumers;
    for (const auto& consumer : *list)
    {
        try
        {
            const std::lock_guard guard (lock);
            consumer->renderTick (tick);
        }
        catch (const std::exception& error)
        {
            report (std::string ("Render loop: a subscriber's frame failed: ") + error.what());
        }
        catch (...)
        {
            report ("Render loop: a subscriber's frame failed with an unknown error");
        }
    }
}

void RenderManager::endBufferPoolFrame()
{
    // Before anything has made the context there are no textures to age, and a tick over an empty
    // list should not bring the GL platform into being.
    if (! GLPlatform::isCreated())
        return;

    try
    {
        GPUBufferPool::shared().endFrame();
    }
    catch (const std::exception& error)
    {
        report (std::string ("Render loop: ending the buffer pool's frame failed: ") + error.what());
    }
}

void RenderManager::report (const std::string& line)
{
    tickFailed = true;
    if (line == lastReport)
        return;
    consoleLine (line);
    lastReport = line;
}

} // namespace qv
