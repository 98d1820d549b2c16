/*
 * Puts a PixelStreamer behind the read-back interface by plain forwarding, so an owner holding
 * only the base class keeps the streamer alive and drops it with the read-back.
 */
#include "render/view/FrameReadBack.h"

namespace qv {

namespace {

class StreamerReadBack final : public FrameReadBack
{
public:
    void queue (const GPUBuffer& buffer) override { streamer.queue (buffer); }

    PixelStreamer::Copy copyNewest (std::span<std::uint8_t> destination, int width, int height) override
    {
        return streamer.copyNewest (destination, width, height);
    }

    void clear() override { streamer.clear(); }

private:
    PixelStreamer streamer;
};

} // namespace

std::unique_ptr<FrameReadBack> FrameReadBack::gpu()
{
    return std::make_unique<StreamerReadBack>();
}

} // namespace qv
