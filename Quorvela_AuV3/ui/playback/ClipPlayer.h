#pragma once

#include "platform/media/ClipFrameReader.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace qv {

// Plays a video file's frames at their presentation times on a thread of its own, over and over;
// the newest frame waits for the view to take it. Only pictures: a plug-in has no audio device of
// its own to play the sound through, so the clip's audio is heard in the exported movie only.
// Any thread may take frames; the player stops and joins its thread when it goes.
class ClipPlayer
{
public:
    // Starts playing at once, at the clip's own size.
    explicit ClipPlayer (std::filesystem::path clip);
    ~ClipPlayer();

    ClipPlayer (const ClipPlayer&) = delete;
    ClipPlayer& operator= (const ClipPlayer&) = delete;

    // Moves the newest frame into the given one when one came since the last call; returns
    // whether it did. The given frame's buffer goes back to the player for reuse.
    bool takeNewestFrame (RgbaFrame& into);

    // Why playback stopped, once it has.
    std::optional<MediaError> error() const;
    std::uint64_t framesPlayed() const;

private:
    void run (const std::filesystem::path& clip);

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    RgbaFrame newest;
    bool fresh = false;
    std::uint64_t played = 0;
    std::optional<MediaError> failure;
    std::thread worker; // last: it starts once everything above exists
};

} // namespace qv
