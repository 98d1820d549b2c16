#pragma once

#include <memory>

namespace qv {

class FrameBuffer;

// What a render view controller draws into: the on-screen view of one window or preview.
class BufferView
{
public:
    virtual ~BufferView() = default;

    // Render thread, with the engine's context current: the frame to show from now on, or none
    // (the view then keeps showing what it had). Returns at once; the view draws later on its
    // own context.
    virtual void drawBuffer (std::shared_ptr<FrameBuffer> buffer) = 0;

    // Main thread: the flip and split transform. -1 mirrors, 2 doubles, ±0.5 shifts by half
    // the view, in normalised device units.
    virtual void setScaleH (float verticalScale) = 0;
    virtual void setScaleW (float horizontalScale) = 0;
    virtual void setTranslateX (float horizontalShift) = 0;
};

} // namespace qv
