#include "render/gpu/ISFRenderKit.h"

#include "platform/Console.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLError.h"

namespace qv {

ISFRenderKit::ISFRenderKit()
{
    // Made on the render thread, where every GL call of the engine runs: the driver then keeps
    // per-thread state for that thread alone, even when a project is first made elsewhere.
    renderQueue().sync ([this]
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
    });
}

} // namespace qv
