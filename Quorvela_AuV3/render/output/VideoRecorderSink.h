#pragma once

#include "render/output/FrameSink.h"

#include <memory>

namespace qv {

class VideoRecorder;

// The recorder as a read-back sink: wants frames while it records.
class VideoRecorderSink final : public FrameSink
{
public:
    // Throws std::invalid_argument for a null recorder.
    explicit VideoRecorderSink (std::shared_ptr<VideoRecorder> recorder);

    bool wantsFrames() const override;
    void takeFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst) override;
    void repeatFrame() override;

private:
    std::shared_ptr<VideoRecorder> target;
};

} // namespace qv
