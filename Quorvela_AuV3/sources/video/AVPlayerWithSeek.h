#pragma once

#include "platform/dispatch/Published.h"
#include "platform/media/VideoPicture.h"
#include "sources/video/PictureConversion.h"
#include "sources/video/PictureUploader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class GPUBuffer;
class GPUBufferPool;

// Seconds on a steady clock: the media clock the players run by.
using MediaClock = std::function<double()>;
double hostMediaTime();

// "%d:%02d": whole minutes and seconds of a time.
std::string timeStampText (double seconds);

// The floored remainder: a result in 0 ..< count for any value, negative ones included.
std::int64_t wrapFrame (std::int64_t value, std::int64_t count) noexcept;

// The media player of one video layer. A worker thread of its own opens the movie and decodes the
// frames the render thread asks for (H.264, ProRes, Hap and whatever else FFmpeg reads) and,
// between requests, reads a few frames on past the last one (the first frame again after the
// end), within a memory bound. The render thread takes a frame read ahead as it asks for it, and
// any other once the worker has decoded it; decoded frames are never written again once handed
// over. Either way it is uploaded there into a pooled buffer: as the decoder's Y'CbCr planes or a
// Hap frame's compressed textures converted by a GL pass, where the render side takes those (it
// tells the worker at its first frame), else as RGBA converted on the worker. The render thread keeps the play position: free playback by the
// media clock, looping at the end, or in synced mode a frame clock driven by a progress value and
// an offset. Loads are served in order and only the newest request is opened, so the last movie
// chosen plays. The settings and published fields belong to the main thread, which hands each
// change to the render side through the render queue. Held by std::shared_ptr.
class AVPlayerWithSeek final : public std::enable_shared_from_this<AVPlayerWithSeek>
{
public:
    struct Options
    {
        bool isPlaying = true;
        bool isSynced = false;
        bool isMuted = true;
        bool isLooping = true;
        // The clock of free playback and of the synced clock's own run; the steady clock when empty.
        MediaClock clock;
        // FFmpeg's decode threads; 0 lets it choose.
        int decodeThreads = 0;
        // Where pictures become RGBA.
        PictureConversion conversion = PictureConversion::automatic;
    };

    // A sleeping player that starts loading the url at once.
    static std::shared_ptr<AVPlayerWithSeek> create (std::string url, Options options);
    ~AVPlayerWithSeek();

    AVPlayerWithSeek (const AVPlayerWithSeek&) = delete;
    AVPlayerWithSeek& operator= (const AVPlayerWithSeek&) = delete;

    //==============================================================================
    // Main thread.

    // The url of the newest load.
    const std::string& url() const noexcept { return mediaURL; }
    // Switches the player to another movie without waiting; the old one shows until the new one
    // has its first frame.
    void changeURL (std::string newURL);

    const Published<bool>& isSleeping() const noexcept { return sleeping; }
    const Published<bool>& isManuallyPaused() const noexcept { return manuallyPaused; }
    const Published<float>& currentProgress() const noexcept { return progress; }
    const Published<std::string>& currentTimeStamp() const noexcept { return timeStamp; }

    bool isSynced() const noexcept { return synced; }
    bool isMuted() const noexcept { return muted; }
    // Stores the mode; refreshPlayState applies it.
    void setSynced (bool on) { synced = on; }
    void setMuted (bool on) { muted = on; }

    // Unless sleeping: plays (free playback) or releases the synced clock, and clears the pause.
    void play();
    // Pauses free playback and marks the pause as the user's.
    void pause();
    // Synced: the movie stops and the picture follows the progress value; then a set pause
    // pauses, otherwise the player plays.
    void refreshPlayState();
    // The layer is not shown: play and the time-stamp timer do nothing until wake.
    void sleep();
    void wake();
    // The last call before the layer drops the player: playback and the timer stop.
    void stop();
    // Unless sleeping, refreshes the progress and time stamp now and every second.
    void startTimeStampTimer();
    void updateTimeStamp();

    //==============================================================================
    // Render thread.

    // Jumps to the position (0 to 1 of the movie): synced, the frame clock's frame; otherwise the
    // free position. Repeated values and calls before the movie's length is known do nothing.
    void seek (float toProgress);
    // The synced clock's offset in seconds.
    void setSyncOffset (float seconds) noexcept { syncOffset = seconds; }
    // One step of the synced frame clock.
    void syncTick();
    // This frame's picture: advances the play position (synced: ticks the frame clock), asks the
    // worker for the frame there and uploads the newest decoded frame into a buffer of the pool.
    // The last picture again while no newer one has arrived; none before the first.
    std::shared_ptr<GPUBuffer> pixelBuffer (GPUBufferPool* pool);

    // The frame the position stands on, and what is known of the movie.
    std::int64_t currentFrame() const noexcept { return displayFrame; }
    std::int64_t totalFrames() const noexcept { return frameCount; }
    double frameRate() const noexcept { return framesPerSecond; }
    // The index of the frame in the last picture handed out; -1 before the first.
    std::int64_t shownFrame() const noexcept { return uploadedIndex; }
    // What the last picture's upload and conversion cost the render thread, and its form.
    const UploadTimings& uploadTimings() const noexcept { return uploader.lastTimings(); }
    PictureForm shownForm() const noexcept { return uploadedForm; }

    //==============================================================================
    // Any thread.

    // A movie is being opened or has not given its first picture yet.
    bool isLoading() const noexcept { return loading.load(); }
    // The worker has answered the render thread's last request for a frame (with the frame, or
    // with nothing when the movie holds none there), and no movie is loading.
    bool isSettled() const;
    // Why the newest movie could not be played; none while it plays or loads.
    std::optional<std::string> loadError() const;

private:
    struct Decoded
    {
        std::uint64_t generation = 0;
        std::int64_t index = 0;
        // The request it answers; a frame for an older request than the one shown is dropped.
        std::uint64_t sequence = 0;
        VideoPicture picture;
    };
    struct MovieFacts
    {
        double framesPerSecond = 0;
        std::int64_t totalFrames = 0;
        double durationSeconds = 0;
    };

    // Frames the worker reads ahead: at most this many, and no more than fit in the bytes.
    static constexpr std::size_t readAheadFrames = 3;
    static constexpr std::size_t readAheadBytes = std::size_t { 32 } << 20;
    // Pictures handed back by the render side once uploaded, for the worker to decode into again:
    // as many as can be under way at once (read ahead, the answer, the one waiting for upload and
    // the one being decoded), so after the first few no frame allocates or fills a fresh buffer.
    static constexpr std::size_t spareFrameLimit = readAheadFrames + 3;

    explicit AVPlayerWithSeek (Options options);

    void startWorker();
    void workerLoop();
    void request (std::string url);
    // Under the lock: the frame read ahead that answers a request for the frame, if any.
    std::shared_ptr<Decoded> takeReady (std::int64_t frame, std::uint64_t generation);
    // A frame to decode into: a spare one handed back, else a new one.
    std::shared_ptr<Decoded> takeSpare();
    // Keeps a frame that only the caller holds for another decode.
    void recycle (std::shared_ptr<Decoded> frame);
    // Render thread: the worker's results (acceptMovie and acceptFailure through the render queue).
    void acceptMovie (std::uint64_t generation, MovieFacts facts);
    void acceptFrame (std::shared_ptr<Decoded> frame);
    void acceptFailure (std::uint64_t generation, std::string reason);
    // Render thread: the free position for this frame, and the frame asked of the worker.
    void advanceFreePlayback();
    void want (std::int64_t frame);
    // Render thread: tells the worker which picture forms the uploader takes on this GL.
    void publishForms();
    double now() const { return clock ? clock() : hostMediaTime(); }
    // Hands a change of the play state to the render side.
    void postPlayState();

    const Options settings;
    const MediaClock clock;

    // Main thread.
    std::string mediaURL;
    bool synced;
    bool muted;
    bool freePlaying = false;
    Published<bool> sleeping { true };
    Published<bool> manuallyPaused { false };
    Published<float> progress { 0.0f };
    Published<std::string> timeStamp;
    std::uint64_t timerGeneration = 0;

    // Render side.
    std::uint64_t shownGeneration = 0;
    double framesPerSecond = 0;
    std::int64_t frameCount = 0;
    double durationSeconds = 0;
    bool renderSynced = false;
    bool renderPlaying = false;
    bool renderPaused = false;
    std::int64_t displayFrame = 0;
    std::int64_t playStartFrame = 0;
    double playStartTime = 0;
    float lastSyncPos = -1.0f;
    float syncOffset = -1.0f;
    std::int64_t syncFrame = 0;
    std::int64_t lastSyncedFrame = -1;
    std::int64_t lastSyncedOffset = -1;
    double lastRenderTime = 0;
    std::shared_ptr<Decoded> pending;
    std::uint64_t acceptedSequence = 0;
    std::shared_ptr<GPUBuffer> uploaded;
    std::int64_t uploadedIndex = -1;
    PictureForm uploadedForm = PictureForm::rgba;
    PictureUploader uploader;
    bool formsPublished = false;

    // Shared with the worker, under the lock.
    mutable std::mutex lock;
    std::condition_variable wake_;
    std::string requestedURL;
    std::uint64_t requestedGeneration = 0;
    std::int64_t wantedFrame = -1;
    std::uint64_t wantedGeneration = 0;
    std::uint64_t wantedSequence = 0;
    std::int64_t answeredFrame = -1;
    std::uint64_t answeredGeneration = 0;
    bool stopping = false;
    // What the render side takes besides RGBA, once it has said.
    std::optional<PictureForms> takenForms;
    std::optional<std::string> loadFailure;
    // The worker's answer to a request that nothing read ahead answered.
    std::shared_ptr<Decoded> answer;
    // Frames read ahead in stream order, and pictures to decode into again.
    std::deque<std::shared_ptr<Decoded>> readyFrames;
    std::vector<std::shared_ptr<Decoded>> spareFrames;
    std::atomic<bool> loading { false };
    // Progress for the time stamp: the shown frame's time and the movie's length, in seconds.
    std::atomic<double> shownSeconds { -1.0 };
    std::atomic<double> movieSeconds { 0.0 };

    std::thread worker;
};

} // namespace qv
