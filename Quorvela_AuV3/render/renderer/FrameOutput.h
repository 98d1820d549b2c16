#pragma once

#include <memory>

namespace qv {

class GPUBuffer;

// Where the main renderer hands each composite before the master mix, for sharing the frame
// with other programs. Set on the renderer from the main thread; called on the render queue.
class FrameOutput
{
public:
    virtual ~FrameOutput() = default;

    // A copy of this frame's composite, the output's own: it may keep it past the call, and the
    // buffer pool has it back once the output lets go.
    virtual void publishFrame (std::shared_ptr<GPUBuffer> frame) = 0;

    // At the start of each of the renderer's frames, before anything of it is drawn.
    virtual void beginFrame() {}

    // Asked before each frame: whether this one is wanted at all. The renderer makes the
    // composite's copy only for a frame that is.
    virtual bool wantsFrame() { return true; }
};

} // namespace qv
