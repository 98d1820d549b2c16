#pragma once

#include "render/view/BufferView.h"
#include "render/view/FrameTransform.h"

#include <functional>
#include <memory>
#include <mutex>

namespace qv {

class FrameDrawer;
class FencedFrame;

// The engine half of an on-screen render view, free of any window toolkit: the render thread
// hands it frames (drawBuffer), each behind a GL fence so the view's own context samples the
// texture only after the engine's commands that drew it; the view's GL thread draws the newest
// one with drawLatest. Only new frames ask for a repaint ("only draw new stuff"); a repaint
// for other reasons (resize, expose) draws the frame it has again.
class FrameViewBridge final : public BufferView
{
public:
    // newFrameArrived is called on the render thread after each new frame, for the view to ask
    // its toolkit for a repaint (it must not block).
    explicit FrameViewBridge (std::function<void()> newFrameArrived = {});
    ~FrameViewBridge() override;

    // BufferView. drawBuffer ignores none, and buffers that are not GPU frames.
    void drawBuffer (std::shared_ptr<FrameBuffer> buffer) override;
    void setScaleH (float verticalScale) override;
    void setScaleW (float horizontalScale) override;
    void setTranslateX (float horizontalShift) override;

    FrameTransform transform() const;

    // The view's GL thread, its context current: waits (on the GPU) for the newest frame's
    // fence and draws it with the drawer into a viewport of the given size; black when there has
    // been no frame. Returns whether a frame was drawn.
    bool drawLatest (FrameDrawer& drawer, int viewportWidth, int viewportHeight);

    // The view's GL thread, before its context goes away: lets go of the frames it holds.
    void releaseFrames();

    // Frames handed over so far (for tests and statistics).
    unsigned long long framesReceived() const;

private:
    std::function<void()> arrived;
    mutable std::mutex mutex;
    std::shared_ptr<const FencedFrame> pending;
    std::shared_ptr<const FencedFrame> shown;
    FrameTransform placement;
    unsigned long long received = 0;
};

} // namespace qv
