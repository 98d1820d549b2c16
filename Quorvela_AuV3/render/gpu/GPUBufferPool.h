#pragma once

#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUMemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

// What a pool has done so far; a frame in steady state creates no texture.
struct GPUBufferPoolCounters
{
    std::uint64_t texturesCreated = 0;
    std::uint64_t reuses = 0;
    // Free textures the pool deleted because nobody asked for them.
    std::uint64_t texturesReleased = 0;
    std::size_t freeTextures = 0;
    std::size_t freeBytes = 0;
};

// How long and how much a pool keeps textures that nobody holds.
struct GPUBufferPoolLimits
{
    // Frames (calls of endFrame) a free texture waits for a taker before it is deleted.
    std::uint64_t framesKeptUnused = 60;
    // Free textures beyond this many bytes are deleted at once, the longest unused first.
    std::size_t maxFreeBytes = std::size_t { 512 } << 20;
    // GPU memory the named buffers of every shader scene on the pool may take together.
    std::size_t sceneTargetBudgetBytes = std::size_t { 2 } << 30;
};

// Hands out GPU buffers and takes their textures back when the last holder drops them, so that
// rendering at a steady size and format creates no texture per frame. The pool is on the shared
// context: allocate and endFrame run on the render thread; buffers may be dropped anywhere.
class GPUBufferPool
{
public:
    // Largest width and height of a buffer; asked-for sizes are clamped to 1…maxSide.
    static constexpr int maxSide = 8192;

    // The pool of the process, made on first use (and the shared context before it). Thread-safe.
    // Throws GLError when there is no context.
    static GPUBufferPool& shared();

    explicit GPUBufferPool (GPUBufferPoolLimits limits = {});
    ~GPUBufferPool();

    GPUBufferPool (const GPUBufferPool&) = delete;
    GPUBufferPool& operator= (const GPUBufferPool&) = delete;

    // Render thread: a buffer of the clamped size and the format, a free texture of exactly that
    // size and format when there is one, else a new one. Its pixels are whatever it last held.
    // Throws GLError when the driver cannot make the texture.
    std::shared_ptr<GPUBuffer> allocate (int width, int height, PixelFormat format);

    // Render thread, once per rendered frame: deletes free textures that waited too long.
    void endFrame();

    GPUBufferPoolCounters counters() const;

    // The budget that shader scenes charge their named buffers to; any thread.
    GPUMemoryBudget& sceneTargetBudget() noexcept { return targetBudget; }

    // The size a request for width × height gets.
    static int clampSide (int side) noexcept;

private:
    class Store;
    std::shared_ptr<Store> store;
    GPUMemoryBudget targetBudget;
};

} // namespace qv
