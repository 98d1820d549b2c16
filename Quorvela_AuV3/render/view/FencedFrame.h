#pragma once

#include "platform/gl/GL.h"

#include <memory>

namespace qv {

class GPUBuffer;

// One engine frame on its way to a view's own GL context, which shares objects with the engine's:
// the buffer (held, so the pool cannot hand its texture out again while a view samples it) and a
// fence placed after the engine's commands that drew it. Made on the render thread; waited on
// and dropped from any thread. The fence is deleted with the engine's context current: where
// that context is not current the deletion goes to the render queue.
class FencedFrame
{
public:
    // Render thread: fences every command issued so far on the engine's context and sends them
    // on, so the fence signals without waiting for the next frame. Throws GLError when the
    // driver gives no fence.
    explicit FencedFrame (std::shared_ptr<const GPUBuffer> frame);
    ~FencedFrame();

    FencedFrame (const FencedFrame&) = delete;
    FencedFrame& operator= (const FencedFrame&) = delete;

    const GPUBuffer& buffer() const noexcept { return *frame; }

    // The view's thread, its context current: the view's later commands wait (on the GPU, the
    // calling thread does not block) until the frame is drawn.
    void waitOnGPU() const;

private:
    std::shared_ptr<const GPUBuffer> frame;
    GLsync fence = nullptr;
};

} // namespace qv
