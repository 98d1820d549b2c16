/*
 * Holds a texture for as long as the buffer lives, then hands it to its recycler. The reference to
 * the recycler is weak, so buffers in use do not keep it alive.
 */
#include "render/gpu/GPUBuffer.h"

#include "platform/gl/GL.h"

#include <stdexcept>
#include <string>

namespace qv {

GPUBuffer::GPUBuffer (GPUTexture texture, std::weak_ptr<GPUTextureRecycler> pool) noexcept
    : owned (std::move (texture)), home (std::move (pool))
{
}

GPUBuffer::~GPUBuffer()
{
    // A buffer that outlives its pool deletes its own texture.
    if (auto pool = home.lock())
        pool->recycle (std::move (owned));
}

void GPUBuffer::bindForDrawing() const
{
    glBindFramebuffer (GL_FRAMEBUFFER, owned.framebuffer());
    glViewport (0, 0, owned.width(), owned.height());
}

void GPUBuffer::upload (std::span<const std::uint8_t> rgbaPixels)
{
    // Widened before multiplying, so that large sizes do not overflow int; 640 by 360 takes 921600
    // bytes.
    const auto expected = static_cast<std::size_t> (width()) * static_cast<std::size_t> (height()) * 4;
    if (rgbaPixels.size() != expected)
        throw std::invalid_argument ("Pixel upload of " + std::to_string (rgbaPixels.size()) + " bytes into a "
                                     + std::to_string (width()) + "x" + std::to_string (height())
                                     + " buffer, which takes " + std::to_string (expected));

    glBindTexture (GL_TEXTURE_2D, owned.texture());
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    // Zero means that rows follow each other without gaps, as the size check assumes; a longer row
    // length left by other code would make GL read past the span.
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, rgbaPixels.data());
    glBindTexture (GL_TEXTURE_2D, 0);
}

} // namespace qv
