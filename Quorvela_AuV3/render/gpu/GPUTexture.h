#pragma once

#include "render/gpu/PixelFormat.h"

#include <cstddef>

namespace qv {

// One 2-D texture with the framebuffer object that renders into it: the unit the buffer pool
// recycles. Move-only; made and destroyed on the render thread with the shared context current.
class GPUTexture
{
public:
    // A new texture of the given size (already within the pool's limits) and format, linear
    // filtering, clamped to its edges. Throws GLError when the driver cannot make it.
    static GPUTexture create (int width, int height, PixelFormat format);

    GPUTexture (GPUTexture&& other) noexcept;
    GPUTexture& operator= (GPUTexture&& other) noexcept;
    GPUTexture (const GPUTexture&) = delete;
    GPUTexture& operator= (const GPUTexture&) = delete;
    ~GPUTexture();

    unsigned int texture() const noexcept { return textureName; }
    unsigned int framebuffer() const noexcept { return framebufferName; }
    int width() const noexcept { return pixelWidth; }
    int height() const noexcept { return pixelHeight; }
    PixelFormat format() const noexcept { return pixelFormat; }

    // GPU memory the texture takes.
    std::size_t byteSize() const noexcept;

    bool matches (int width, int height, PixelFormat format) const noexcept;

private:
    GPUTexture (unsigned int texture, unsigned int framebuffer, int width, int height, PixelFormat format) noexcept;
    void destroy() noexcept;

    unsigned int textureName = 0;
    unsigned int framebufferName = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    PixelFormat pixelFormat = PixelFormat::rgba8;
};

} // namespace qv
