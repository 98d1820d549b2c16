#pragma once

#include <memory>

namespace qv {

class FrameBuffer;
class ISFRenderKit;

// The black frame a renderer composes its tracks over: allocated from the kit's pool on the first
// frame that asks for it, cleared to opaque black with the kit's copier, and then kept at the
// size it was made with for the renderer's life. Render queue.
class BlackBase
{
public:
    // The base frame, allocating it at the size when there is none yet; none when the pool
    // cannot make it (the next frame tries again).
    const std::shared_ptr<FrameBuffer>& frame (const ISFRenderKit& kit, int width, int height);

    // The frame once made, or none.
    const std::shared_ptr<FrameBuffer>& current() const noexcept { return base; }

private:
    std::shared_ptr<FrameBuffer> base;
    // A pool that fails once tends to fail every frame: the console hears of it once.
    bool failureReported = false;
};

} // namespace qv
