/*
 * Decodes a looping clip on a worker thread and publishes each picture when it is due. One mutex
 * guards the newest frame, the counter, the error and the stop flag, which the worker shares with
 * callers. A frame nobody took is replaced by the next one, though it still counts as played.
 */
#include "ui/playback/ClipPlayer.h"

#include <chrono>

namespace qv {

ClipPlayer::ClipPlayer (std::filesystem::path clip)
    : worker ([this, clip = std::move (clip)] { run (clip); })
{
}

ClipPlayer::~ClipPlayer()
{
    {
        const std::lock_guard lock (mutex);
        // Set under the mutex so that the worker can't miss it between checking the flag and going
        // to sleep.
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

bool ClipPlayer::takeNewestFrame (RgbaFrame& into)
{
    const std::lock_guard lock (mutex);
    if (! fresh)
        return false;
    // Swapping avoids copying pixels; the caller's old buffer later reaches the worker through its
    // own swap.
    std::swap (into, newest);
    fresh = false;
    return true;
}

std::optional<MediaError> ClipPlayer::error() const
{
    const std::lock_guard lock (mutex);
    return failure;
}

std::uint64_t ClipPlayer::framesPlayed() const
{
    const std::lock_guard lock (mutex);
    return played;
}

void ClipPlayer::run (const std::filesystem::path& clip)
{
    using Clock = std::chrono::steady_clock;
    const auto stopWith = [this] (MediaError error)
    {
        const std::lock_guard lock (mutex);
        failure = std::move (error);
    };

    auto opened = ClipFrameReader::open (clip);
    if (! opened)
        return stopWith (opened.error());
    auto& reader = *opened.value();
    reader.setLooping (true);
    const auto frameTime = std::chrono::duration<double> (1.0 / reader.framesPerSecond());

    ClipFrame frame;
    int pass = -1;
    Clock::time_point passStart, lastDue;
    for (;;)
    {
        auto more = reader.next (frame);
        if (! more)
            return stopWith (more.error());
        // With looping on, running out of frames is treated as a clip without pictures.
        if (! *more)
            return stopWith (MediaError { clip.string() + " holds no frame to play" });

        // Each pass is timed from its first frame, one frame time after the last one shown.
        if (frame.pass != pass)
        {
            passStart = pass < 0 ? Clock::now() : std::max (Clock::now(), lastDue + std::chrono::duration_cast<Clock::duration> (frameTime));
            // Subtracting the first timestamp makes that frame due at once: if it reads 0.2 s, the
            // pass starts 0.2 s earlier and the sum below gives the intended moment.
            passStart -= std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (frame.seconds));
            pass = frame.pass;
        }
        lastDue = passStart + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (frame.seconds));

        std::unique_lock lock (mutex);
        // The lock is released while waiting. A due time already past doesn't sleep, so late
        // frames go out at once, and a stop set during decoding is still seen here.
        if (wake.wait_until (lock, lastDue, [this] { return stopping; }))
            return;
        std::swap (newest, frame.picture);
        fresh = true;
        ++played;
    }
}

} // namespace qv
