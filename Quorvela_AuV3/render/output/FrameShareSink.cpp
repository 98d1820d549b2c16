/*
 * Passes read-back frames on to the Syphon output and asks for them only while that output has a
 * server.
 */
#include "render/output/FrameShareSink.h"

#include <stdexcept>

namespace qv {

FrameShareSink::FrameShareSink (std::shared_ptr<const SyphonSettings> settings)
    : output (std::move (settings))
{
    if (output == nullptr)
        throw std::invalid_argument ("Frame sharing needs its output settings.");
}

bool FrameShareSink::wantsFrames() const
{
    return output->syphonServer() != nullptr;
}

void FrameShareSink::takeFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst)
{
    // The casts below are to unsigned, so a negative size would turn into a huge one.
    if (width <= 0 || height <= 0)
        return;
    output->publishFrame (static_cast<std::uint32_t> (width), static_cast<std::uint32_t> (height), rgbaBottomFirst,
                          RowOrder::bottomFirst);
}

} // namespace qv
