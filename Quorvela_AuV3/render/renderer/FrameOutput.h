#pragma once

namespace qv {

class GPUBuffer;

// Where the main renderer hands each composite before the master mix, for sharing the frame
// with other programs. Set on the renderer from the main thread; called on the render queue.
class FrameOutput
{
public:
    virtual ~FrameOutput() = default;

    // A copy of this frame's composite, the renderer's to release after the call: take what is
    // needed before returning.
    virtual void publishFrame (const GPUBuffer& frame) = 0;

    // Asked before each frame: whether this one is wanted at all. The renderer makes the
    // composite's copy only for a frame that is.
    virtual bool wantsFrame() { return true; }
};

} // namespace qv
