#pragma once

#include "platform/media/MediaProbe.h"
#include "platform/media/VideoFrameEncoder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qv {

struct VideoFileSettings
{
    int width = 0;  // even, 2 to 8192
    int height = 0; // even, 2 to 8192
    int framesPerSecond = 30;
    std::string encoder = "libx264"; // an FFmpeg encoder name
    // libx264's constant rate factor: lower is better and larger (18 is visually lossless).
    int constantRateFactor = 23;
};

// Opens a video file for writing: the container follows the file's extension (MP4 when it names
// none that FFmpeg knows), one video stream in YUV 4:2:0 at the settings' size. Frames of another
// size are scaled to it.
MediaResult<std::unique_ptr<VideoFrameEncoder>> openVideoFile (const std::filesystem::path& file,
                                                                const VideoFileSettings& settings);

} // namespace qv
