#include "sources/video/AVPlayerWithSeek.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/files/FileURL.h"
#include "platform/media/MovieDecoder.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// What the decoder opens for a url: a local file's path, or an https address as it is.
std::string openable (const std::string& url)
{
    if (url.rfind ("file:", 0) == 0)
    {
        if (const auto path = pathFromFileURL (url))
            return path->string();
        return {};
    }
    return url;
}

} // namespace

double hostMediaTime()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string timeStampText (double seconds)
{
    const auto whole = static_cast<long long> (std::max (0.0, seconds));
    const auto minutes = whole / 60;
    char text[32];
    std::snprintf (text, sizeof text, "%lld:%02lld", minutes, whole - 60 * minutes);
    return text;
}

std::int64_t wrapFrame (std::int64_t value, std::int64_t count) noexcept
{
    if (count <= 0)
        return 0;
    const auto remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

//==============================================================================
AVPlayerWithSeek::AVPlayerWithSeek (Options options)
    : settings (std::move (options)), clock (settings.clock), synced (settings.isSynced), muted (settings.isMuted)
{
    lastRenderTime = now();
}

std::shared_ptr<AVPlayerWithSeek> AVPlayerWithSeek::create (std::string url, Options options)
{
    const bool isPlaying = options.isPlaying;
    std::shared_ptr<AVPlayerWithSeek> player (new AVPlayerWithSeek (std::move (options)));
    player->manuallyPaused = ! isPlaying;
    player->renderSynced = player->synced;
    player->refreshPlayState();
    player->startWorker();
    player->changeURL (std::move (url));
    return player;
}

AVPlayerWithSeek::~AVPlayerWithSeek()
{
    {
        const std::lock_guard guard (lock);
        stopping = true;
    }
    wake_.notify_all();
    if (worker.joinable())
        worker.join();
}

void AVPlayerWithSeek::startWorker()
{
    worker = std::thread ([this] { workerLoop(); });
}

//==============================================================================
void AVPlayerWithSeek::changeURL (std::string newURL)
{
    mediaURL = newURL;
    request (std::move (newURL));
}

void AVPlayerWithSeek::request (std::string url)
{
    {
        const std::lock_guard guard (lock);
        requestedURL = std::move (url);
        ++requestedGeneration;
        loadFailure.reset();
        loading = true;
    }
    wake_.notify_all();
}

std::optional<std::string> AVPlayerWithSeek::loadError() const
{
    const std::lock_guard guard (lock);
    return loadFailure;
}

void AVPlayerWithSeek::workerLoop()
{
    const auto weak = weak_from_this();
    std::unique_ptr<MovieDecoder> decoder;
    std::uint64_t opened = 0;
    std::int64_t delivered = -1;

    for (;;)
    {
        std::unique_lock guard (lock);
        wake_.wait (guard, [&] {
            return stopping || requestedGeneration != opened
                || (decoder != nullptr && wantedGeneration == opened && wantedFrame >= 0 && wantedFrame != delivered);
        });
        if (stopping)
            return;

        if (requestedGeneration != opened)
        {
            // Only the newest request is opened; those that came before it are dropped.
            opened = requestedGeneration;
            const auto url = requestedURL;
            guard.unlock();

            decoder.reset();
            delivered = -1;
            const auto location = openable (url);
            auto result = location.empty() ? MediaResult<std::unique_ptr<MovieDecoder>> (qv::failure (MediaError { "Cannot open " + url + ": not a local file" }))
                                           : MovieDecoder::open (location, settings.decodeThreads);
            if (! result)
            {
                consoleLine (result.error().message);
                renderQueue().async ([weak, generation = opened, reason = result.error().message] {
                    if (const auto self = weak.lock())
                        self->acceptFailure (generation, reason);
                });
                continue;
            }
            decoder = std::move (result).value();
            const auto& info = decoder->info();
            renderQueue().async ([weak, generation = opened,
                                  facts = MovieFacts { info.framesPerSecond, info.totalFrames, info.durationSeconds }] {
                if (const auto self = weak.lock())
                    self->acceptMovie (generation, facts);
            });
            continue;
        }

        const auto target = wantedFrame;
        guard.unlock();

        auto frame = std::make_shared<Decoded>();
        frame->generation = opened;
        frame->index = target;
        const auto decoded = decoder->frame (target, frame->picture);
        delivered = target;
        if (! decoded)
            consoleLine (decoded.error().message);
        else if (*decoded)
            renderQueue().async ([weak, frame = std::move (frame)]() mutable {
                if (const auto self = weak.lock())
                    self->acceptFrame (std::move (frame));
            });
        // Answered once the frame is on its way to the render queue.
        guard.lock();
        answeredFrame = target;
        answeredGeneration = opened;
    }
}

//==============================================================================
void AVPlayerWithSeek::acceptMovie (std::uint64_t generation, MovieFacts facts)
{
    if (generation < shownGeneration)
        return;
    shownGeneration = generation;
    framesPerSecond = facts.framesPerSecond;
    frameCount = std::max<std::int64_t> (facts.totalFrames, 1);
    durationSeconds = facts.durationSeconds;
    movieSeconds = facts.durationSeconds;
    displayFrame = 0;
    playStartFrame = 0;
    playStartTime = now();
    syncFrame = 0;
    lastSyncPos = -1.0f;
    lastSyncedFrame = -1;
    lastSyncedOffset = -1;
    lastRenderTime = playStartTime;
    want (0);
}

void AVPlayerWithSeek::acceptFrame (std::shared_ptr<Decoded> frame)
{
    if (frame->generation != shownGeneration)
        return;
    {
        const std::lock_guard guard (lock);
        if (frame->generation == requestedGeneration)
            loading = false;
    }
    pending = std::move (frame);
}

bool AVPlayerWithSeek::isSettled() const
{
    const std::lock_guard guard (lock);
    return ! loading.load() && answeredGeneration == wantedGeneration && answeredFrame == wantedFrame;
}

void AVPlayerWithSeek::acceptFailure (std::uint64_t generation, std::string reason)
{
    const std::lock_guard guard (lock);
    if (generation != requestedGeneration)
        return;
    loadFailure = std::move (reason);
    loading = false;
}

void AVPlayerWithSeek::want (std::int64_t frame)
{
    {
        const std::lock_guard guard (lock);
        if (wantedFrame == frame && wantedGeneration == shownGeneration)
            return;
        wantedFrame = frame;
        wantedGeneration = shownGeneration;
    }
    wake_.notify_all();
}

//==============================================================================
void AVPlayerWithSeek::seek (float toProgress)
{
    if (frameCount <= 0 || framesPerSecond <= 0 || toProgress == lastSyncPos)
        return;
    lastSyncPos = toProgress;
    const auto q = std::clamp (toProgress, 0.0f, 1.0f);
    const auto frame = static_cast<std::int64_t> (static_cast<double> (q) * static_cast<double> (frameCount));
    if (renderSynced)
    {
        syncFrame = frame;
        return;
    }
    // The end of the movie is its last frame.
    displayFrame = std::min (frame, frameCount - 1);
    playStartFrame = displayFrame;
    playStartTime = now();
}

void AVPlayerWithSeek::syncTick()
{
    if (framesPerSecond <= 0 || frameCount < 1)
        return;
    const auto offsetFrames = static_cast<std::int64_t> (framesPerSecond * static_cast<double> (syncOffset));
    const auto time = now();
    if (syncFrame != lastSyncedFrame || offsetFrames != lastSyncedOffset)
    {
        // A negative target (a negative offset) counts back from the end.
        displayFrame = wrapFrame (syncFrame + offsetFrames, frameCount);
        lastSyncedFrame = syncFrame;
        lastSyncedOffset = offsetFrames;
        lastRenderTime = time;
    }
    if (renderPaused)
        return;
    const auto advance = static_cast<std::int64_t> ((time - lastRenderTime) * framesPerSecond);
    syncFrame = wrapFrame (syncFrame + advance, frameCount);
}

void AVPlayerWithSeek::advanceFreePlayback()
{
    if (! renderPlaying || frameCount <= 0 || framesPerSecond <= 0)
        return;
    const auto elapsed = std::max (0.0, now() - playStartTime);
    const auto frame = playStartFrame + static_cast<std::int64_t> (std::floor (elapsed * framesPerSecond + 1e-9));
    displayFrame = settings.isLooping ? wrapFrame (frame, frameCount) : std::min (frame, frameCount - 1);
}

std::shared_ptr<GPUBuffer> AVPlayerWithSeek::pixelBuffer (GPUBufferPool* pool)
{
    if (renderSynced)
        syncTick();
    else
        advanceFreePlayback();
    if (frameCount > 0)
        want (displayFrame);

    if (pending != nullptr && pool != nullptr)
    {
        const auto& picture = pending->picture;
        auto buffer = pool->allocate (picture.width, picture.height, PixelFormat::rgba8);
        if (buffer->width() == picture.width && buffer->height() == picture.height)
        {
            buffer->upload (picture.bytes);
            uploaded = std::move (buffer);
            uploadedIndex = pending->index;
            shownSeconds = framesPerSecond > 0 ? static_cast<double> (uploadedIndex) / framesPerSecond : 0.0;
        }
        pending.reset();
    }
    return uploaded;
}

//==============================================================================
void AVPlayerWithSeek::postPlayState()
{
    renderQueue().async ([weak = weak_from_this(), playing = freePlaying && ! synced, isSynced = synced,
                          paused = manuallyPaused.get()] {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        if (isSynced && ! self->renderSynced)
        {
            // The picture now follows the progress value: the next one given applies.
            self->lastSyncPos = -1.0f;
            self->syncFrame = self->displayFrame;
            self->lastSyncedFrame = -1;
        }
        if (playing && ! self->renderPlaying)
        {
            self->playStartFrame = self->displayFrame;
            self->playStartTime = self->now();
        }
        self->renderSynced = isSynced;
        self->renderPlaying = playing;
        self->renderPaused = paused;
        self->lastRenderTime = self->now();
    });
}

void AVPlayerWithSeek::play()
{
    if (sleeping.get())
        return;
    freePlaying = ! synced;
    manuallyPaused = false;
    postPlayState();
}

void AVPlayerWithSeek::pause()
{
    freePlaying = false;
    manuallyPaused = true;
    postPlayState();
}

void AVPlayerWithSeek::refreshPlayState()
{
    if (synced)
    {
        freePlaying = false;
        manuallyPaused = true;
    }
    if (manuallyPaused.get())
    {
        freePlaying = false;
        manuallyPaused = true;
        postPlayState();
    }
    else
        play();
}

void AVPlayerWithSeek::sleep()
{
    sleeping = true;
    ++timerGeneration;
}

void AVPlayerWithSeek::wake()
{
    sleeping = false;
}

void AVPlayerWithSeek::stop()
{
    ++timerGeneration;
    freePlaying = false;
    postPlayState();
}

void AVPlayerWithSeek::startTimeStampTimer()
{
    if (sleeping.get())
        return;
    const auto generation = ++timerGeneration;
    updateTimeStamp();
    struct Tick
    {
        static void schedule (std::weak_ptr<AVPlayerWithSeek> weak, std::uint64_t generation)
        {
            MainQueue::shared().postAfter (std::chrono::seconds (1), [weak, generation] {
                const auto self = weak.lock();
                if (self == nullptr || self->timerGeneration != generation)
                    return;
                self->updateTimeStamp();
                schedule (weak, generation);
            });
        }
    };
    Tick::schedule (weak_from_this(), generation);
}

void AVPlayerWithSeek::updateTimeStamp()
{
    const double seconds = shownSeconds;
    const double length = movieSeconds;
    if (seconds < 0 || ! (length > 0) || std::isnan (seconds))
        return;
    progress = static_cast<float> (seconds / length);
    timeStamp = timeStampText (seconds);
}

} // namespace qv
