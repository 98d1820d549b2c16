#pragma once

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// One stream of a media file as the export needs to know it.
struct MediaStreamInfo
{
    int index = -1;
    std::string codec;         // the codec's short name, e.g. "h264", "pcm_f32le"
    double durationSeconds = 0; // 0 when the file does not say
};

// The first video and the first audio stream of a file, when it has them.
struct MediaInfo
{
    std::optional<MediaStreamInfo> video;
    std::optional<MediaStreamInfo> audio;
};

// Opens a media file for reading and reads its stream information.
MediaResult<media::InputFormat> openMediaInput (const std::filesystem::path& file);

// The streams of an opened file.
MediaInfo describeMedia (const AVFormatContext& input);

// Opens the file and describes it.
MediaResult<MediaInfo> probeMedia (const std::filesystem::path& file);

// A stream's duration in seconds: its own, else the file's, else 0.
double streamDurationSeconds (const AVFormatContext& input, const AVStream& stream);

} // namespace qv
