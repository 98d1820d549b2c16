#pragma once

#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferCopier.h"
#include "render/gpu/GPUBufferPool.h"

namespace qv {

// How a project reaches the three GPU objects of the process: the shared context, the buffer
// pool and the buffer copier. It makes none of its own, so every kit refers to the same three.
// The process-wide objects come into being on the render thread when the first kit is made,
// from whichever thread makes it, and live until the process ends. After construction the kit
// is only read.
class ISFRenderKit
{
public:
    // Takes the three objects, making them on the render queue when they do not exist yet. When
    // no GL context can be made, the console says why and all three are null: renderers then
    // produce no frame.
    ISFRenderKit();

    GLPlatform* context() const noexcept { return sharedContext; }
    GPUBufferPool* bufferPool() const noexcept { return sharedPool; }
    GPUBufferCopier* bufferCopier() const noexcept { return sharedCopier; }

private:
    GLPlatform* sharedContext = nullptr;
    GPUBufferPool* sharedPool = nullptr;
    GPUBufferCopier* sharedCopier = nullptr;
};

} // namespace qv
