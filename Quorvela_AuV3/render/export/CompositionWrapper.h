#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// A recorded clip joined with the audio to put under it, both from time zero: what the playback
// view plays and what an export writes. Built from the files' own streams; the files are read
// again when the composition is exported.
class CompositionWrapper
{
public:
    struct Track
    {
        std::filesystem::path file;
        std::string codec;
        double durationSeconds = 0;
    };

    // None when the recording cannot be read (printing "ERR" and the reason) or has no video
    // track. An audio file that cannot be read, has no audio track or no length leaves the
    // composition without audio.
    static std::optional<CompositionWrapper> make (const std::filesystem::path& recording,
                                                   const std::optional<std::filesystem::path>& audio);

    const Track& video() const noexcept { return videoTrack; }
    const std::optional<Track>& audio() const noexcept { return audioTrack; }

    // The longer of the two tracks: audio longer than the video is kept whole.
    double durationSeconds() const noexcept;

private:
    CompositionWrapper (Track video, std::optional<Track> audio);

    Track videoTrack;
    std::optional<Track> audioTrack;
};

} // namespace qv
