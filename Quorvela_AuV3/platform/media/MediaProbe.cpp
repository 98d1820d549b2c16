/*
 * Opens media files through FFmpeg and describes their first video and first audio stream.
 * probeMedia() opens, describes and closes in one go; the other functions also serve callers that
 * keep the file open. Failures come back as values naming the file.
 */
#include "platform/media/MediaProbe.h"

namespace qv {

MediaResult<media::InputFormat> openMediaInput (const std::filesystem::path& file)
{
    // FFmpeg frees the context itself when opening fails, so the owner takes `raw` only after
    // success.
    AVFormatContext* raw = nullptr;
    if (const int status = avformat_open_input (&raw, file.c_str(), nullptr, nullptr); status < 0)
        return failure (mediaError ("Cannot open " + file.string(), status));

    media::InputFormat input (raw);
    if (const int status = avformat_find_stream_info (input.get(), nullptr); status < 0)
        return failure (mediaError ("Cannot read the streams of " + file.string(), status));
    return input;
}

double streamDurationSeconds (const AVFormatContext& input, const AVStream& stream)
{
    // Counted in the stream's own time base: 153600 ticks of 1/15360 s give 10 s. The file's
    // duration below counts in AV_TIME_BASE units, microseconds.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return static_cast<double> (stream.duration) * av_q2d (stream.time_base);
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0)
        return static_cast<double> (input.duration) / AV_TIME_BASE;
    return 0;
}

MediaInfo describeMedia (const AVFormatContext& input)
{
    MediaInfo info;
    for (unsigned i = 0; i < input.nb_streams; ++i)
    {
        const AVStream& stream = *input.streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        // Subtitle and data streams also land on the audio slot here, so the type check below must
        // come before the slot is written.
        auto& slot = type == AVMEDIA_TYPE_VIDEO ? info.video : info.audio;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || slot)
            continue;
        // A cover picture inside an audio file is no video track.
        if (type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
            continue;

        slot = MediaStreamInfo { static_cast<int> (i), avcodec_get_name (stream.codecpar->codec_id),
                                 streamDurationSeconds (input, stream) };
    }
    return info;
}

MediaResult<MediaInfo> probeMedia (const std::filesystem::path& file)
{
    auto opened = openMediaInput (file);
    if (! opened)
        return failure (opened.error());
    return describeMedia (*opened.value());
}

} // namespace qv
