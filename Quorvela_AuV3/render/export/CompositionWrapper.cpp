#include "render/export/CompositionWrapper.h"

#include "platform/Console.h"
#include "platform/media/MediaProbe.h"

#include <algorithm>

namespace qv {

CompositionWrapper::CompositionWrapper (Track video, std::optional<Track> audio)
    : videoTrack (std::move (video)), audioTrack (std::move (audio))
{
}

double CompositionWrapper::durationSeconds() const noexcept
{
    return std::max (videoTrack.durationSeconds, audioTrack ? audioTrack->durationSeconds : 0.0);
}

std::optional<CompositionWrapper> CompositionWrapper::make (const std::filesystem::path& recording,
                                                            const std::optional<std::filesystem::path>& audio)
{
    std::optional<Track> audioTrack;
    if (audio)
    {
        auto probed = probeMedia (*audio);
        if (const auto* info = std::get_if<MediaInfo> (&probed); info != nullptr && info->audio
            && info->audio->durationSeconds > 0)
            audioTrack = Track { *audio, info->audio->codec, info->audio->durationSeconds };
    }

    auto probed = probeMedia (recording);
    if (const auto* error = std::get_if<MediaError> (&probed))
    {
        consoleLine ("ERR " + error->message);
        return std::nullopt;
    }
    const auto& video = std::get<MediaInfo> (probed).video;
    if (! video)
        return std::nullopt;

    return CompositionWrapper (Track { recording, video->codec, video->durationSeconds }, std::move (audioTrack));
}

} // namespace qv
