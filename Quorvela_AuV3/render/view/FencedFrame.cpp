#include "render/view/FencedFrame.h"

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBuffer.h"

#include <utility>

namespace qv {

FencedFrame::FencedFrame (std::shared_ptr<const GPUBuffer> drawn)
    : frame (std::move (drawn))
{
    GLPlatform::shared().makeCurrent();
    fence = glFenceSync (GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence == nullptr)
        throw GLError ("Fencing a frame for a view failed");
    glFlush();
}

FencedFrame::~FencedFrame()
{
    if (GLPlatform::isCreated() && GLPlatform::shared().isCurrent())
    {
        glDeleteSync (fence);
        return;
    }

    // A view thread or the message thread let go of the frame. A sync object must be deleted
    // with a context of its share group current, and only the render queue is sure to have
    // one; the buffer goes back to its pool there too.
    renderQueue().async ([sync = fence, held = std::move (frame)]() mutable
    {
        GLPlatform::shared().makeCurrent();
        glDeleteSync (sync);
        held.reset();
    });
}

void FencedFrame::waitOnGPU() const
{
    glWaitSync (fence, 0, GL_TIMEOUT_IGNORED);
}

} // namespace qv
