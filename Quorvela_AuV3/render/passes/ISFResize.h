#pragma once

#include "render/passes/ShippedPassScene.h"
#include "values/RenderSize.h"

#include <memory>

namespace qv {

class FrameBuffer;
class RenderProject;

// Brings a frame to a pixel size through the shipped "Resize" shader, which fits it whole and
// centred. Each track owns one for the composite it gets from the tracks below. The shader's
// other inputs keep their defaults. Render thread.
class ISFResize
{
public:
    ISFResize();

    // The input fitted into a new buffer of the size, at render time 0; an absent input gives a
    // transparent frame of that size. None while the scene cannot be made.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, const RenderProject& project,
                                         const RenderSize& size);

private:
    ShippedPassScene resize;
};

} // namespace qv
