/*
 * Gathers the shared GL context, buffer pool and buffer copier into three pointers; when getting
 * one of them throws GLError, all three become null together and the error is printed.
 */
#include "render/ISFRenderKit.h"

#include "platform/Console.h"
#include "platform/gl/GLError.h"

namespace qv {

ISFRenderKit::ISFRenderKit()
{
    try
    {
        sharedContext = &GLPlatform::shared();
        sharedPool = &GPUBufferPool::shared();
        sharedCopier = &GPUBufferCopier::shared();
    }
    catch (const GLError& error)
    {
        sharedContext = nullptr;
        sharedPool = nullptr;
        sharedCopier = nullptr;
        consoleLine (std::string ("[RENDER KIT] ") + error.what());
    }
}

} // namespace qv
