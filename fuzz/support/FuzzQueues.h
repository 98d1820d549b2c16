#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

namespace qv::fuzz {

// Runs whatever an input's decoding posted to the render and main queues until neither has more
// for the other, so nothing of one input is left over for the next and memory stays flat.
inline void settleQueues()
{
    do
        renderQueue().sync ([] {});
    while (MainQueue::shared().pump() > 0);
}

} // namespace qv::fuzz
