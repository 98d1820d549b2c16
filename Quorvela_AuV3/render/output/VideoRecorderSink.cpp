/*
 * Hands read-back frames and repeats to the recorder, and asks for them while a recording runs.
 */
#include "render/output/VideoRecorderSink.h"

#include "render/output/VideoRecorder.h"

#include <stdexcept>

namespace qv {

VideoRecorderSink::VideoRecorderSink (std::shared_ptr<VideoRecorder> recorder)
    : target (std::move (recorder))
{
    if (target == nullptr)
        throw std::invalid_argument ("A recorder sink needs its recorder.");
}

bool VideoRecorderSink::wantsFrames() const
{
    // Only a snapshot: a recording may stop before takeFrame, so pushFrame checks again for
    // itself.
    return target->isRecording();
}

void VideoRecorderSink::takeFrame (int width, int height, std::span<const std::uint8_t> rgbaBottomFirst)
{
    target->pushFrame (width, height, rgbaBottomFirst);
}

void VideoRecorderSink::repeatFrame()
{
    target->repeatFrame();
}

} // namespace qv
