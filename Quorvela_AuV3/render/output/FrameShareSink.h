#pragma once

#include "render/loop/SyphonSettings.h"
#include "render/output/FrameSink.h"

#include <memory>

namespace qv {

// Frame sharing as a read-back sink: wants frames while the output switch runs a server, and
// publishes each one to it.
class FrameShareSink final : public FrameSink
{
public:
    // Throws std::invalid_argument for null settings.
    explicit FrameShareSink (std::shared_ptr<const SyphonSettings> settings);

    bool wantsFrames() const override;
    void takeFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst) override;
    // Readers keep the frame they have: publishing the same pixels again would only copy them.
    void repeatFrame() override {}

private:
    std::shared_ptr<const SyphonSettings> output;
};

} // namespace qv
