#pragma once

#include "values/RenderSize.h"

#include <memory>

namespace qv {

class FrameBuffer;
class ISFSceneWrapper;
class RenderProject;

// Brings a frame to a pixel size through a scene wrapper over the shipped "Resize" shader, which
// fits it whole and centred. Each track owns one for the composite it gets from the tracks below;
// it is never saved. No parameters are pushed: the shader's inputs other than the image keep
// their defaults. Render thread.
class ISFResize
{
public:
    ISFResize();
    ~ISFResize();

    ISFResize (const ISFResize&) = delete;
    ISFResize& operator= (const ISFResize&) = delete;

    const std::shared_ptr<ISFSceneWrapper>& wrapper() const noexcept { return sceneWrapper; }

    // The input fitted into a new buffer of the size, at render time 0; an absent input gives a
    // transparent frame of that size. None while the scene cannot be made.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, const RenderProject& project,
                                         const RenderSize& size);

private:
    std::shared_ptr<ISFSceneWrapper> sceneWrapper;
};

} // namespace qv
