#include "render/passes/ISFLayerTransform.h"

#include "render/gpu/GPUBuffer.h"
#include "render/isf/ISFScene.h"
#include "render/passes/PixelExtent.h"

namespace qv {

ISFLayerTransform::ISFLayerTransform()
    : transform ("Transform")
{
}

std::shared_ptr<FrameBuffer> ISFLayerTransform::render (std::shared_ptr<FrameBuffer> input, const TrackModulation*,
                                                        const RenderProject& project, const RenderSize& size)
{
    transform.load (project);
    auto* scene = transform.scene();
    if (scene == nullptr)
        return nullptr;

    // Set also when absent, so that no frame of an earlier call shows.
    scene->setFilterInputImageBuffer (std::dynamic_pointer_cast<GPUBuffer> (input));

    // The pass has no clock of its own.
    const auto extent = PixelExtent::of (size);
    return scene->allocAndRenderToBuffer (extent.width, extent.height, 0.0);
}

} // namespace qv
