#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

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

} // namespace qv::test
