/*
 * Builds the logarithmic bin positions on a serial queue and posts each finished map to the main
 * queue by value, so a build does not touch the vector the views read.
 */
#include "audio/DSPLogMap.h"

#include "platform/NoDestructor.h"
#include "platform/dispatch/MainQueue.h"

#include <cmath>

namespace qv {

DSPLogMap::DSPLogMap() = default;

DSPLogMap& DSPLogMap::shared()
{
    static NoDestructor<DSPLogMap> map ([] { return DSPLogMap(); });
    return map.get();
}

std::vector<float> DSPLogMap::build (std::size_t binCount)
{
    if (binCount < 2)
        return {};
    std::vector<float> map (binCount, 0.0f);
    const float denominator = std::log10 (static_cast<float> (binCount));
    // Starts at 1 because log10 (0) is minus infinity; 4 bins give 0, 0, 0.5 and about 0.79.
    for (std::size_t bin = 1; bin < binCount; ++bin)
        map[bin] = std::log10 (static_cast<float> (bin)) / denominator;
    return map;
}

void DSPLogMap::requestRebuild (std::size_t binCount)
{
    if (binCount < 2)
        return;
    // Stored before the build is queued, so a caller comparing size() with its bin count does not
    // ask again while this build is pending.
    requested.store (binCount, std::memory_order_relaxed);
    queue.async ([this, binCount]
    {
        logMap = build (binCount);
        MainQueue::shared().post ([this, copy = logMap]() mutable { mainCopy = std::move (copy); });
    });
}

void DSPLogMap::waitForBuilds()
{
    queue.sync ([] {});
}

} // namespace qv
