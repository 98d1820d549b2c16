#pragma once

#include "render/passes/ShippedPassScene.h"
#include "values/RenderSize.h"

#include <memory>

namespace qv {

class FrameBuffer;
class RenderProject;
class TrackModulation;

// Places the frame of a source inside the output frame through the shipped "Transform" shader
// (position, size, scale, locked proportions, black edges). Every source owns one and sends each
// of its frames through it. Render thread.
class ISFLayerTransform
{
public:
    ISFLayerTransform();

    // The input placed in a new buffer of the size, at render time 0; an absent input gives a
    // transparent frame. None while the scene cannot be made.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, const TrackModulation* track,
                                         const RenderProject& project, const RenderSize& size);

private:
    ShippedPassScene transform;
};

} // namespace qv
