#pragma once

#include "render/loop/RenderSubscriber.h"
#include "render/loop/RenderThreadLoop.h"
#include "render/loop/SharedRenderSettings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// What a manager's loop is doing, for views and tests.
struct RenderLoopStatus
{
    bool isStopped = true;
    // The rate of the running loop; none when stopped.
    std::optional<FrameRate> rate;
    // Loops started over the manager's life: a loop that keeps running keeps this number.
    std::uint64_t loopsStarted = 0;
};

// The clock of every picture: an ordered list of subscribers and a loop that ticks at the
// process-wide frame rate while at least one subscriber is present. Each tick enters the render
// queue, renders every subscriber in subscription order, each inside the manager's lock, and then
// ends the frame of the shared buffer pool. One per plug-in instance.
//
// The subscriber list is read and changed only on the render queue. The loop's state (running or
// stopped, the loop object) is guarded by a mutex of its own, so subscription changes on the queue
// and restarts from other threads never interleave. Any thread may call every member; stopping a
// loop never waits on the render queue, so it is safe from inside it too. The one thing a
// subscriber's render must not do is destroy the manager whose tick is running it.
class RenderManager
{
public:
    RenderManager();

    // Stops the loop and empties the list (on the render queue, so that the subscribers are let go
    // there). After it returns no tick of this manager runs.
    ~RenderManager();

    RenderManager (const RenderManager&) = delete;
    RenderManager& operator= (const RenderManager&) = delete;

    // Appends the subscriber unless one with its id is present, then starts the loop if this was
    // the first. Waits until the change is made on the render queue. Called from inside the queue
    // (a subscriber's render) the change is made at once; a tick in progress still walks the
    // list it started with. Throws std::invalid_argument for a null subscriber.
    void subscribe (std::shared_ptr<RenderSubscriber> subscriber);

    // Removes every entry with the subscriber's id (an absent id changes nothing), then stops the
    // loop if the list is empty. Waits as subscribe does; safe from inside the queue too.
    void unsubscribe (const RenderSubscriber& subscriber);

    // The names the rest of the engine calls these by.
    void subscribeOnRenderQueue (std::shared_ptr<RenderSubscriber> subscriber) { subscribe (std::move (subscriber)); }
    void unsubscribeOnRenderQueue (const RenderSubscriber& subscriber) { unsubscribe (subscriber); }

    // Starts a loop at the current shared frame rate when none runs, whether or not anyone is
    // subscribed; a running loop keeps running unchanged.
    void start();

    // Stops the running loop, if any, and starts a new one at the current shared frame rate,
    // in one step: nothing can stop or start the loop in between. With no subscriber the new loop
    // ticks over an empty list until the next subscription change stops it.
    void restart();

    RenderLoopStatus status() const;
    bool isStopped() const { return status().isStopped; }

private:
    using Consumers = std::vector<std::shared_ptr<RenderSubscriber>>;

    // Render queue.
    void addConsumer (std::shared_ptr<RenderSubscriber> subscriber);
    void removeConsumer (const Uuid& id);
    void updateState();
    void renderConsumers (const RenderTick& tick);
    void endBufferPoolFrame();
    void report (const std::string& line);

    // Under loopMutex.
    void startLoop();
    void stopLoop();

    // The loop's thread.
    void tick (const std::stop_token& stop, RenderThreadLoop::Clock::time_point due);

    // Replaced as a whole on every change, so a tick keeps the list it started with.
    std::shared_ptr<const Consumers> consumers;
    // Held around each subscriber's render.
    std::mutex lock;
    // The last failure reported, so that one failing every frame fills no log.
    std::string lastReport;
    bool tickFailed = false;

    mutable std::mutex loopMutex;
    std::unique_ptr<RenderThreadLoop> renderThreadLooper;
    FrameRate loopRate = FrameRate::thirty;
    bool stopped = true;
    std::uint64_t loopsStarted = 0;
};

} // namespace qv
