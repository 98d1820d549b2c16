#pragma once

#include "platform/media/MediaError.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace qv {

// One export: a recorded video and, optionally, the audio to lay under it from time zero.
struct MovieExportRequest
{
    std::filesystem::path video;
    std::optional<std::filesystem::path> audio;
    // Written as MP4 (H.264 video, AAC audio) whatever its extension says.
    std::filesystem::path output;
    // Called on the exporting thread as the work advances, 0 to 1, at steps of at least 1 %.
    std::function<void (float)> progress;
    // Polled between packets; true stops the export with an error.
    std::function<bool()> isCancelled;
};

// Joins the recording's first video stream (copied when it is H.264, re-encoded otherwise) and
// the whole of the audio file's first audio stream (encoded as AAC) into the output file, both
// starting at time zero; audio longer than the video is kept whole. Without an audio file, or
// when it holds no audio stream, the movie has video only. Runs on the calling thread. On any
// failure or cancellation the partial output file is removed.
MediaResult<void> exportMovie (const MovieExportRequest& request);

} // namespace qv
