#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

#include <future>
#include <utility>

namespace qv::test {

// Runs a block inside the render queue and gives its result, as a frame would run it.
template <class Block>
auto onRenderQueue (Block&& block)
{
    return renderQueue().sync (std::forward<Block> (block));
}

// Waits until every block queued on the render queue so far has run.
inline void drainRenderQueue()
{
    renderQueue().sync ([] {});
}

// Runs the render queue's pending blocks, then what they posted to the main queue, until the two
// queues have nothing more for each other.
inline void settle()
{
    do
        drainRenderQueue();
    while (MainQueue::shared().pump() > 0);
}

// Holds the render queue until released, so a test can look at the render side before the
// blocks queued behind it have run. Nothing on the render queue runs meanwhile.
class RenderQueueGate
{
public:
    RenderQueueGate()
    {
        renderQueue().async ([opened = gate.get_future().share()] { opened.wait(); });
    }

    ~RenderQueueGate() { open(); }

    void open()
    {
        if (! isOpen)
            gate.set_value();
        isOpen = true;
        drainRenderQueue();
    }

private:
    std::promise<void> gate;
    bool isOpen = false;
};

} // namespace qv::test
