#include "render/renderer/BlackBase.h"

#include "platform/Console.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferCopier.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"

#include <exception>
#include <string>

namespace qv {

const std::shared_ptr<FrameBuffer>& BlackBase::frame (const ISFRenderKit& kit, int width, int height)
{
    if (base != nullptr || kit.bufferPool() == nullptr)
        return base;

    try
    {
        auto made = kit.bufferPool()->allocate (width, height, PixelFormat::rgba8);
        // A pooled texture holds whatever it last held, so it is black only once cleared.
        if (kit.bufferCopier() != nullptr)
            kit.bufferCopier()->fill (*made, RGBAColour { 0.0f, 0.0f, 0.0f, 1.0f });
        base = std::move (made);
    }
    catch (const std::exception& error)
    {
        // A render step never throws: this frame has no base, and so no picture.
        if (! failureReported)
            consoleLine (std::string ("Black base frame: ") + error.what());
        failureReported = true;
    }
    return base;
}

} // namespace qv
