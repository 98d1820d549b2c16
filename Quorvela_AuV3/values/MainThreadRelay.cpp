#include "values/MainThreadRelay.h"

#include "platform/NoDestructor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"

#include <utility>

namespace qv {

MainThreadRelay& MainThreadRelay::shared()
{
    static NoDestructor<MainThreadRelay> relay ([] { return MainThreadRelay {}; });
    return relay.get();
}

void MainThreadRelay::append (std::weak_ptr<void> target, Deliver deliver)
{
    pending.push_back ({ std::move (target), deliver });
    if (flushQueued || batchOnItsWay)
        return;

    // Queued behind the running block, so everything this frame adds travels together.
    flushQueued = true;
    renderQueue().async ([this] { flush(); });
}

void MainThreadRelay::flush()
{
    flushQueued = false;
    if (batchOnItsWay || pending.empty())
        return;

    batchOnItsWay = true;
    if (++gathering == 0)
        gathering = 1;
    auto batch = std::move (pending);
    // The next batch starts at the size of this one, so steady frames allocate once each.
    pending = {};
    pending.reserve (batch.size());

    MainQueue::shared().post ([this, batch = std::move (batch)]
    {
        for (const auto& entry : batch)
            if (const auto target = entry.target.lock())
                entry.deliver (target.get());

        // What gathered meanwhile goes next.
        renderQueue().async ([this]
        {
            batchOnItsWay = false;
            flush();
        });
    });
}

} // namespace qv
