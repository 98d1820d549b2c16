/*
 * Spreads the slices of one job over a fixed set of helper threads and the calling thread.
 * runErased() publishes the job under the lock and raises the generation, by which each helper
 * tells a new job from the one it has seen. The threads then draw slice numbers from a shared
 * atomic counter until none are left, and the caller waits for busyHelpers to reach zero.
 */
#include "platform/media/SliceWorkers.h"

#include <algorithm>

namespace qv {

SliceWorkers::SliceWorkers (int threads)
{
    // The caller is one of the threads: 4 gives three helpers, 1 or less gives none.
    const int count = std::max (threads, 1) - 1;
    helpers.reserve (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        helpers.emplace_back ([this] { helperLoop(); });
}

SliceWorkers::~SliceWorkers()
{
    {
        const std::lock_guard guard (lock);
        stopping = true;
    }
    started.notify_all();
    for (auto& helper : helpers)
        helper.join();
}

void SliceWorkers::takeSlices() noexcept
{
    // Each number is drawn once. Every thread overshoots by one draw, so 8 slices on 4 threads
    // leave the counter at 12.
    for (int slice = nextSlice.fetch_add (1); slice < sliceCount; slice = nextSlice.fetch_add (1))
        call (currentJob, slice);
}

void SliceWorkers::runErased (int slices, void* erased, Call function)
{
    if (slices <= 0)
        return;
    if (helpers.empty() || slices == 1)
    {
        for (int slice = 0; slice < slices; ++slice)
            function (erased, slice);
        return;
    }
    {
        const std::lock_guard guard (lock);
        currentJob = erased;
        call = function;
        sliceCount = slices;
        nextSlice = 0;
        // Every helper is counted, even one that will find no slice left, so the next job cannot
        // reset the counter while a helper is still drawing from it.
        busyHelpers = static_cast<int> (helpers.size());
        ++generation;
    }
    started.notify_all();
    takeSlices();
    // The job lives on the caller's stack: no helper may still be inside it on return.
    std::unique_lock guard (lock);
    finished.wait (guard, [&] { return busyHelpers == 0; });
}

void SliceWorkers::helperLoop() noexcept
{
    std::uint64_t seen = 0;
    for (;;)
    {
        {
            std::unique_lock guard (lock);
            started.wait (guard, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
        }
        takeSlices();
        bool last = false;
        {
            const std::lock_guard guard (lock);
            last = --busyHelpers == 0;
        }
        if (last)
            finished.notify_one();
    }
}

} // namespace qv
