#pragma once

namespace qv {

// A frame that a renderer produced: the base of the GPU engine's buffers, which values and the
// texture store hold as std::shared_ptr<FrameBuffer>. Used on the render thread.
class FrameBuffer
{
public:
    virtual ~FrameBuffer() = default;
};

} // namespace qv
