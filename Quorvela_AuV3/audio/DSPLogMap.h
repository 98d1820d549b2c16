#pragma once

#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace qv {

// The normalised logarithmic x position of every bin, for the spectrum views: for n bins, entry 0
// is 0 and entry k is log10 (k) / log10 (n). One per process, made on first use and never
// released. Rebuilt on a serial queue of its own, one build at a time, whenever the analysers'
// bin count changes; the views read the copy that reaches the main queue.
class DSPLogMap
{
public:
    static DSPLogMap& shared();

    // The map for n bins; n below 2 gives nothing (an existing map stays as it is).
    static std::vector<float> build (std::size_t binCount);

    // Any thread: builds the map for n bins on the map's queue and returns at once.
    void requestRebuild (std::size_t binCount);

    // Any thread: the length of the current map, or of the one a pending rebuild is making.
    std::size_t size() const noexcept { return requested.load (std::memory_order_relaxed); }

    // Main thread: the map as the views read it; empty until the first build reaches it.
    const std::vector<float>& readLogMap() const noexcept { return mainCopy; }

    // Waits until every requested build has run (its copy may still be on the way to the main
    // queue). For tests.
    void waitForBuilds();

private:
    DSPLogMap();

    SerialQueue queue { "com.quorvela.dspqueue" };
    std::atomic<std::size_t> requested { 0 };
    // The map's queue.
    std::vector<float> logMap;
    // Main thread.
    std::vector<float> mainCopy;
};

} // namespace qv
