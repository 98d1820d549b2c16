#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// Carries what the render side wants shown on the main thread in one main-queue hop, rather than
// one hop per value: a frame that moves thousands of values posts once. At most one batch is on
// its way at a time; while it is, new entries gather for the next, each target at most once, so a
// stalled main thread costs one entry per value and no more. Entries are added on the render
// queue only; each is delivered on the main thread if its target still exists then. One per
// process, made on first use and never destroyed.
class MainThreadRelay
{
public:
    // Called on the main thread with the target, which is alive for the call.
    using Deliver = void (*) (void* target);

    // Kept by each client on its render side: which batch it waits in. 32 bits keep a client's
    // render state within one cache line; after a wrap, once in years of frames, one entry may
    // be skipped, which the next changed frame makes good.
    using Ticket = std::uint32_t;

    static MainThreadRelay& shared();

    // Render queue only. Adds the target to the batch being gathered unless the ticket says it is
    // in it already. Delivery follows the render-queue block that is running now, or the batch on
    // its way, whichever is later.
    template <class Target>
    void add (Ticket& ticket, Target& target, Deliver deliver)
    {
        if (ticket == gathering)
            return;
        ticket = gathering;
        append (target.weak_from_this(), deliver);
    }

private:
    struct Entry
    {
        std::weak_ptr<void> target;
        Deliver deliver;
    };

    MainThreadRelay() = default;

    void append (std::weak_ptr<void> target, Deliver deliver);
    // Render queue: hands the gathered entries to the main thread unless a batch is on its way.
    void flush();

    // Render-queue state. Ticket 0 is never gathering, so a new client's ticket is free.
    std::vector<Entry> pending;
    Ticket gathering = 1;
    bool flushQueued = false;
    bool batchOnItsWay = false;
};

} // namespace qv
