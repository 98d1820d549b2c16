#include "render/passes/ISFResize.h"

#include "render/gpu/GPUBuffer.h"
#include "render/isf/ISFScene.h"
#include "render/wrapper/ISFSceneWrapper.h"

namespace qv {

ISFResize::ISFResize()
    : sceneWrapper (std::make_shared<ISFSceneWrapper> ("Resize"))
{
}

ISFResize::~ISFResize() = default;

std::shared_ptr<FrameBuffer> ISFResize::render (std::shared_ptr<FrameBuffer> input, const RenderProject& project,
                                                const RenderSize& size)
{
    sceneWrapper->loadScene (project);

    // Set also when absent: the track then gets an empty base frame of its size.
    if (auto* scene = sceneWrapper->scene())
        scene->setFilterInputImageBuffer (std::dynamic_pointer_cast<GPUBuffer> (input));

    return sceneWrapper->renderScene (size, 0.0);
}

} // namespace qv
