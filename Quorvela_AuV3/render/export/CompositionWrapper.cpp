/*
 * Probes a recording and an optional audio file, keeping only the path, codec and length of each.
 * The audio is settled first and may drop out without a message; the recording is then required.
 * The constructor is private, so a composition made from files has passed these checks.
 */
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
    // Missing audio counts as 0: a 10 s video alone gives 10, and with 12.5 s of audio it gives
    // 12.5.
    return std::max (videoTrack.durationSeconds, audioTrack ? audioTrack->durationSeconds : 0.0);
}

std::optional<CompositionWrapper> CompositionWrapper::make (const std::filesystem::path& recording,
                                                            const std::optional<std::filesystem::path>& audio)
{
    std::optional<Track> audioTrack;
    if (audio)
    {
        auto probed = probeMedia (*audio);
        if (probed && probed->audio && probed->audio->durationSeconds > 0)
            audioTrack = Track { *audio, probed->audio->codec, probed->audio->durationSeconds };
    }

    auto probed = probeMedia (recording);
    if (! probed)
    {
        consoleLine ("ERR " + probed.error().message);
        return std::nullopt;
    }
    const auto& video = probed->video;
    if (! video)
        return std::nullopt;

    return CompositionWrapper (Track { recording, video->codec, video->durationSeconds }, std::move (audioTrack));
}

} // namespace qv
