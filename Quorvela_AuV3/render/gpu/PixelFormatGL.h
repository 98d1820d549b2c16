#pragma once

#include "platform/gl/GL.h"
#include "render/gpu/PixelFormat.h"

namespace qv {

// How a pixel format is spelled to GL.
struct GLPixelFormat
{
    GLenum internalFormat;
    GLenum dataType;
};

GLPixelFormat glPixelFormat (PixelFormat format) noexcept;

} // namespace qv
