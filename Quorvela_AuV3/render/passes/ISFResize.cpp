#include "render/passes/ISFResize.h"

#include "render/gpu/GPUBuffer.h"
#include "render/isf/ISFScene.h"
#include "render/passes/PixelExtent.h"

namespace qv {

ISFResize::ISFResize()
    : resize ("Resize")
{
}

std::shared_ptr<FrameBuffer> ISFResize::render (std::shared_ptr<FrameBuffer> input, const RenderProject& project,
                                                const RenderSize& size)
{
    resize.load (project);
    auto* scene = resize.scene();
    if (scene == nullptr)
        return nullptr;

    // Set also when absent: the track then gets an empty base frame of its size.
    scene->setFilterInputImageBuffer (std::dynamic_pointer_cast<GPUBuffer> (input));

    const auto extent = PixelExtent::of (size);
    return scene->allocAndRenderToBuffer (extent.width, extent.height, 0.0);
}

} // namespace qv
