/*
 * Builds a texture together with the framebuffer that draws into it, and deletes the two as a
 * pair. While create runs, scoped owners hold both names, so a throw part way leaks neither; on
 * success the raw names pass to the GPUTexture, whose destroy wraps them in the same owner types
 * to delete them. Name 0 means nothing is owned, which is how a moved-from object gives up its
 * pair.
 */
#include "render/gpu/GPUTexture.h"

#include "platform/gl/GLError.h"
#include "platform/gl/GLObjects.h"
#include "render/gpu/PixelFormatGL.h"

#include <utility>

namespace qv {

GPUTexture GPUTexture::create (int width, int height, PixelFormat format)
{
    const auto gl = glPixelFormat (format);
    const auto sizeText = std::to_string (width) + "x" + std::to_string (height) + " " + std::string (describe (format));

    // Errors left over from earlier GL calls are dropped first, or the checks below would blame
    // them on this texture.
    clearGLErrors();
    auto texture = GLTexture::create();
    glBindTexture (GL_TEXTURE_2D, texture.get());
    // GL's default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data reserves storage without filling it, so the first pixels are undefined until
    // something draws.
    glTexImage2D (GL_TEXTURE_2D, 0, static_cast<GLint> (gl.internalFormat), width, height, 0, GL_RGBA, gl.dataType, nullptr);
    glBindTexture (GL_TEXTURE_2D, 0);
    throwIfGLError ("Creating a " + sizeText + " texture");

    auto framebuffer = GLFramebuffer::create();
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    const auto status = glCheckFramebufferStatus (GL_FRAMEBUFFER);
    // Unbound before the status is judged, so a throw leaves no half-made framebuffer bound.
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw GLError ("A " + sizeText + " texture cannot be rendered into (framebuffer status " + glErrorName (status) + ")");
    throwIfGLError ("Attaching a " + sizeText + " texture to a framebuffer");

    // The two owners hand their names over only once nothing above can throw.
    return GPUTexture (texture.release(), framebuffer.release(), width, height, format);
}

GPUTexture::GPUTexture (unsigned int texture, unsigned int framebuffer, int width, int height, PixelFormat format) noexcept
    : textureName (texture), framebufferName (framebuffer), pixelWidth (width), pixelHeight (height), pixelFormat (format)
{
}

// Zeroing the source's names keeps its destructor from deleting the pair now owned here; its size
// and format stay behind unchanged.
GPUTexture::GPUTexture (GPUTexture&& other) noexcept
    : textureName (std::exchange (other.textureName, 0u)),
      framebufferName (std::exchange (other.framebufferName, 0u)),
      pixelWidth (other.pixelWidth),
      pixelHeight (other.pixelHeight),
      pixelFormat (other.pixelFormat)
{
}

GPUTexture& GPUTexture::operator= (GPUTexture&& other) noexcept
{
    if (this != &other)
    {
        // The old pair goes first, because overwriting the names would lose the last way to delete
        // it.
        destroy();
        textureName = std::exchange (other.textureName, 0u);
        framebufferName = std::exchange (other.framebufferName, 0u);
        pixelWidth = other.pixelWidth;
        pixelHeight = other.pixelHeight;
        pixelFormat = other.pixelFormat;
    }
    return *this;
}

GPUTexture::~GPUTexture()
{
    destroy();
}

void GPUTexture::destroy() noexcept
{
    GLFramebuffer (std::exchange (framebufferName, 0u)).reset();
    GLTexture (std::exchange (textureName, 0u)).reset();
}

std::size_t GPUTexture::byteSize() const noexcept
{
    // For example, 1920 × 1080 in rgba16f gives 2,073,600 × 8 = 16,588,800 bytes.
    return static_cast<std::size_t> (pixelWidth) * static_cast<std::size_t> (pixelHeight) * bytesPerPixel (pixelFormat);
}

bool GPUTexture::matches (int width, int height, PixelFormat format) const noexcept
{
    return pixelWidth == width && pixelHeight == height && pixelFormat == format;
}

} // namespace qv
