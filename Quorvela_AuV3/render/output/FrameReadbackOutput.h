#pragma once

#include "platform/gl/GLObjects.h"
#include "render/output/FrameSink.h"
#include "render/renderer/FrameOutput.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class PixelStreamer;

// The main renderer's frame output: while any sink wants frames, each composite is kept until
// the next frame begins, then queued for read-back, and the newest read that has finished is
// handed to every such sink, one read-back per frame for all of them. Reading a composite only
// once the next frame begins, and only once its drawing is done, keeps the read from waiting for
// the drawing (a software rasteriser's read would); a composite still drawing then is passed
// over. It never waits for the GPU, so a sink gets the frame of a tick or two before; on a tick
// whose composite or read has not finished yet the sinks repeat the last frame they were handed,
// so they keep one frame per tick. The sinks copy the pixels straight from the read, and a repeat
// copies nothing. In steady state nothing is allocated per frame.
// With no sink wanting frames nothing is read back and what was in flight is forgotten.
// Made on the main thread; publishFrame and beginFrame run on the render queue.
class FrameReadbackOutput final : public FrameOutput
{
public:
    explicit FrameReadbackOutput (std::vector<std::shared_ptr<FrameSink>> sinks);
    // The GL objects are deleted on the render queue when it is not the caller's thread.
    ~FrameReadbackOutput() override;

    FrameReadbackOutput (const FrameReadbackOutput&) = delete;
    FrameReadbackOutput& operator= (const FrameReadbackOutput&) = delete;

    void publishFrame (std::shared_ptr<GPUBuffer> frame) override;
    // Queues the read-back of the composite kept from the frame before and hands the newest
    // finished read to the sinks.
    void beginFrame() override;
    // Whether any sink wants this frame; with none, what was in flight is forgotten.
    bool wantsFrame() override;

    // Read-backs queued so far. Render queue.
    std::uint64_t readbacksQueued() const noexcept { return queued; }

private:
    // A sink that comes back later must not be handed a frame from before it left.
    void forgetInFlight();
    // Finds the sinks that want this frame; false when none does.
    bool findWanting();
    void readBack (const GPUBuffer& frame);
    // The sinks keep the frame they were last handed for one more tick.
    void handLastAgain();

    std::vector<std::shared_ptr<FrameSink>> sinks;
    // This frame's sinks that want pixels; sized once so the per-frame pass allocates nothing.
    std::vector<FrameSink*> wanting;
    // Made on the render queue at the first frame any sink wants.
    std::unique_ptr<PixelStreamer> streamer;
    // The last composite published, waiting for the next frame to begin, and the fence that
    // tells when its drawing is done.
    std::shared_ptr<GPUBuffer> drawn;
    GLFence drawnFence;
    // Whether the sinks were handed a frame since they last stopped wanting them.
    bool handedFrame = false;
    bool streaming = false;
    std::uint64_t queued = 0;
};

} // namespace qv
