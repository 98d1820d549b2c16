#include "render/gpu/GPUBufferPool.h"

#include "platform/NoDestructor.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

// The free textures and counters, shared with every buffer handed out so that a buffer dropped
// after its pool is gone finds no dangling pool. Guarded by its mutex: buffers come back from
// any thread, but textures are deleted only on the render thread, outside the lock.
class GPUBufferPool::Store final : public GPUTextureRecycler
{
public:
    explicit Store (GPUBufferPoolLimits poolLimits) : limits (poolLimits) {}

    void recycle (GPUTexture texture) noexcept override
    {
        const std::lock_guard lock (mutex);
        totals.freeBytes += texture.byteSize();
        free.push_back ({ std::move (texture), frame });
    }

    std::optional<GPUTexture> takeFree (int width, int height, PixelFormat format)
    {
        const std::lock_guard lock (mutex);
        // The newest match first, so that textures beyond the working set age out.
        for (auto entry = free.rbegin(); entry != free.rend(); ++entry)
        {
            if (! entry->texture.matches (width, height, format))
                continue;

            auto texture = std::move (entry->texture);
            free.erase (std::next (entry).base());
            totals.freeBytes -= texture.byteSize();
            ++totals.reuses;
            return texture;
        }
        return std::nullopt;
    }

    void countCreated()
    {
        const std::lock_guard lock (mutex);
        ++totals.texturesCreated;
    }

    // The textures to delete now: those past their wait, then the oldest beyond the byte limit.
    std::vector<GPUTexture> takeExpired (bool countFrame)
    {
        std::vector<GPUTexture> expired;
        const std::lock_guard lock (mutex);
        if (countFrame)
            ++frame;

        // Entries are in the order they came back, so the oldest lead.
        std::size_t keepFrom = 0;
        while (keepFrom < free.size()
               && (frame - free[keepFrom].freedAtFrame > limits.framesKeptUnused || totals.freeBytes > limits.maxFreeBytes))
        {
            totals.freeBytes -= free[keepFrom].texture.byteSize();
            expired.push_back (std::move (free[keepFrom].texture));
            ++keepFrom;
        }
        free.erase (free.begin(), free.begin() + static_cast<std::ptrdiff_t> (keepFrom));
        totals.texturesReleased += expired.size();
        return expired;
    }

    GPUBufferPoolCounters counters() const
    {
        const std::lock_guard lock (mutex);
        auto snapshot = totals;
        snapshot.freeTextures = free.size();
        return snapshot;
    }

    // Textures the store still holds when the pool goes are deleted with it.
    ~Store() override = default;

private:
    struct FreeTexture
    {
        GPUTexture texture;
        std::uint64_t freedAtFrame;
    };

    const GPUBufferPoolLimits limits;
    mutable std::mutex mutex;
    std::vector<FreeTexture> free;
    std::uint64_t frame = 0;
    GPUBufferPoolCounters totals;
};

GPUBufferPool& GPUBufferPool::shared()
{
    static NoDestructor<GPUBufferPool> pool ([] { return GPUBufferPool {}; });
    return pool.get();
}

GPUBufferPool::GPUBufferPool (GPUBufferPoolLimits limits) : targetBudget (limits.sceneTargetBudgetBytes)
{
    // Everything the pool makes lives on the shared context, so it comes first.
    GLPlatform::shared();
    store = std::make_shared<Store> (limits);
}

GPUBufferPool::~GPUBufferPool() = default;

int GPUBufferPool::clampSide (int side) noexcept
{
    return std::clamp (side, 1, maxSide);
}

std::shared_ptr<GPUBuffer> GPUBufferPool::allocate (int width, int height, PixelFormat format)
{
    GLPlatform::shared().makeCurrent();
    width = clampSide (width);
    height = clampSide (height);

    // Free textures past their wait or beyond the byte limit go before a new one is made.
    store->takeExpired (false);

    auto texture = store->takeFree (width, height, format);
    if (! texture)
    {
        texture = GPUTexture::create (width, height, format);
        store->countCreated();
    }
    return std::make_shared<GPUBuffer> (std::move (*texture), store);
}

void GPUBufferPool::endFrame()
{
    GLPlatform::shared().makeCurrent();
    store->takeExpired (true);
}

GPUBufferPoolCounters GPUBufferPool::counters() const
{
    return store->counters();
}

} // namespace qv
