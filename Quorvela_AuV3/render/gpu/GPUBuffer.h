#pragma once

#include "render/gpu/GPUTexture.h"
#include "values/FrameBuffer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qv {

// Where a buffer's texture goes when its last holder lets go: the pool that made it.
class GPUTextureRecycler
{
public:
    virtual ~GPUTextureRecycler() = default;

    // Takes the texture back. Called on whichever thread dropped the buffer.
    virtual void recycle (GPUTexture texture) noexcept = 0;
};

// A frame on the GPU: one texture of a size and pixel format and the framebuffer object that
// renders into it. Held by std::shared_ptr; when the last holder drops it, from any thread, the
// texture goes back to its pool for reuse. Its GL names are used on the render thread.
class GPUBuffer final : public FrameBuffer
{
public:
    GPUBuffer (GPUTexture texture, std::weak_ptr<GPUTextureRecycler> pool) noexcept;
    ~GPUBuffer() override;

    GPUBuffer (const GPUBuffer&) = delete;
    GPUBuffer& operator= (const GPUBuffer&) = delete;

    int width() const noexcept { return owned.width(); }
    int height() const noexcept { return owned.height(); }
    PixelFormat format() const noexcept { return owned.format(); }

    // The GL texture name, for sampling.
    unsigned int texture() const noexcept { return owned.texture(); }

    // The framebuffer object whose one colour attachment is the texture.
    unsigned int framebuffer() const noexcept { return owned.framebuffer(); }

    // Render thread: binds the framebuffer for drawing and sets the viewport to the whole buffer.
    void bindForDrawing() const;

    // Render thread: replaces the pixels with 8-bit RGBA ones, width × height × 4 bytes, the
    // bottom row first. Throws std::invalid_argument when the size is not that.
    void upload (std::span<const std::uint8_t> rgbaPixels);

private:
    GPUTexture owned;
    std::weak_ptr<GPUTextureRecycler> home;
};

} // namespace qv
