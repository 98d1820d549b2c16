#include "render/loop/SharedRenderSettings.h"

#include "platform/NoDestructor.h"

#include <atomic>
#include <mutex>

namespace qv {

namespace {

constinit std::atomic<FrameRate> currentFPS { FrameRate::thirty };

// The size is several fields, so it is copied in and out under a lock rather than read field by
// field while the main thread rewrites it.
struct SharedSize
{
    std::mutex mutex;
    RenderSize size;
};

SharedSize& sharedSize()
{
    static NoDestructor<SharedSize> shared ([] { return SharedSize {}; });
    return shared.get();
}

} // namespace

double framesPerSecond (FrameRate rate) noexcept
{
    for (const auto& row : frameRateCases)
        if (row.rate == rate)
            return row.framesPerSecond;
    return frameRateCases[1].framesPerSecond;
}

std::chrono::steady_clock::duration tickInterval (FrameRate rate) noexcept
{
    const std::chrono::duration<double> seconds (1.0 / framesPerSecond (rate));
    return std::chrono::round<std::chrono::steady_clock::duration> (seconds);
}

FrameRate sharedFPS() noexcept
{
    return currentFPS.load (std::memory_order_relaxed);
}

void setSharedFPS (FrameRate rate) noexcept
{
    currentFPS.store (rate, std::memory_order_relaxed);
}

RenderSize sharedRenderSize()
{
    auto& shared = sharedSize();
    const std::lock_guard lock (shared.mutex);
    return shared.size;
}

void setSharedRenderSize (const RenderSize& size)
{
    auto& shared = sharedSize();
    const std::lock_guard lock (shared.mutex);
    shared.size = size;
}

} // namespace qv
