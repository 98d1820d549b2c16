/*
 * Plays a movie by frame number: the render side works out which frame is due, and a worker thread
 * decodes it. A new url raises a generation number; the worker opens the movie and posts its facts
 * to the render queue, where acceptMovie asks for frame 0. Each pixelBuffer call then advances the
 * position, calls want, and uploads the newest answer. Requests, answers and the frames read ahead
 * are shared under one lock, and generation and sequence numbers weed out late results. Play state
 * is set by the caller and copied to the render side through postPlayState.
 */
#include "sources/video/AVPlayerWithSeek.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/files/FileURL.h"
#include "platform/gl/GLPlatform.h"
#include "platform/media/MovieDecoder.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qv {

namespace {

// What the decoder opens for a url: a local file's path, or an https address as it is.
std::string openable (const std::string& url)
{
    // A prefix test: rfind starting at position 0 can match only at the beginning.
    if (url.rfind ("file:", 0) == 0)
    {
        if (const auto path = pathFromFileURL (url))
            return path->string();
        // An empty result tells the worker that the file url has no usable path.
        return {};
    }
    return url;
}

} // namespace

double hostMediaTime()
{
    // A steady clock does not jump when the system time is changed, so differences between two
    // readings stay valid.
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string timeStampText (double seconds)
{
    // Fractions are cut and negative times count as zero: 125.9 becomes 125, then 2 minutes and 5
    // seconds, "2:05".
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
    // The remainder takes the sign of the value: -3 % 10 is -3, and adding the count gives 7.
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
    // Posting the play state and running the worker both call weak_from_this, which needs the
    // shared_ptr to exist, so these steps cannot move into the constructor.
    std::shared_ptr<AVPlayerWithSeek> player (new AVPlayerWithSeek (std::move (options)));
    player->manuallyPaused = ! isPlaying;
    // Written directly, which is possible only because no worker or render job knows the player
    // yet.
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
        // Set under the lock, so the worker cannot check its condition, miss the flag and then
        // sleep through the wake-up.
        stopping = true;
    }
    wake_.notify_all();
    // The worker uses this object directly, so it must have ended before the members go; a decode
    // in progress is waited for.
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
        // The number, not the url, marks a new request, so asking for the same url again reopens
        // it.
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
    // Jobs posted to the render queue may run after the player has gone, so they carry this
    // instead of a raw pointer.
    const auto weak = weak_from_this();
    std::unique_ptr<MovieDecoder> decoder;
    std::optional<PictureForms> decoderForms;
    std::uint64_t opened = 0;
    std::size_t aheadLimit = 0;
    bool aheadStopped = false;

    for (;;)
    {
        std::unique_lock guard (lock);
        // A request counts only when it was made for the movie now open and its frame has not been
        // answered yet; a negative wantedFrame asks for nothing.
        const auto asked = [&] {
            return decoder != nullptr && wantedGeneration == opened && wantedFrame >= 0
                && ! (answeredGeneration == opened && answeredFrame == wantedFrame);
        };
        // Reading ahead begins only once a frame of this movie has been answered, so the decoder
        // already stands at the position being played.
        const auto mayReadAhead = [&] {
            return decoder != nullptr && answeredGeneration == opened && ! aheadStopped && readyFrames.size() < aheadLimit;
        };
        // True at most once per decoder: when it was opened before the render side had published
        // its forms.
        const auto formsToApply = [&] { return decoder != nullptr && takenForms && ! decoderForms; };
        // The branches below take the reasons in order of urgency: stop, new movie, forms, the
        // frame asked for, then one frame ahead.
        wake_.wait (guard, [&] {
            return stopping || requestedGeneration != opened || formsToApply() || asked() || mayReadAhead();
        });
        if (stopping)
            return;
        const auto forms = takenForms;

        if (requestedGeneration != opened)
        {
            // Only the newest request is opened; those that came before it are dropped.
            opened = requestedGeneration;
            // Copied under the lock, because opening happens without it and the render thread must
            // not wait for that.
            const auto url = requestedURL;
            readyFrames.clear();
            guard.unlock();

            // The old movie is closed before the next is opened, so two decoders are never held at
            // once.
            decoder.reset();
            aheadStopped = false;
            const auto location = openable (url);
            auto result = location.empty() ? MediaResult<std::unique_ptr<MovieDecoder>> (qv::failure (MediaError { "Cannot open " + url + ": not a local file" }))
                                           : MovieDecoder::open (location, settings.decodeThreads, forms.value_or (PictureForms {}));
            // Stays empty when the forms were not known yet, which is what later makes
            // formsToApply true.
            decoderForms = forms;
            if (! result)
            {
                consoleLine (result.error().message);
                renderQueue().async ([weak, generation = opened, reason = result.error().message] {
                    if (const auto self = weak.lock())
                        self->acceptFailure (generation, reason);
                });
                // With no decoder and opened up to date, the worker now sleeps until another url
                // is requested or the player stops.
                continue;
            }
            decoder = std::move (result).value();
            const auto& info = decoder->info();
            // At four bytes a pixel, a 1920 × 1080 picture takes 8,294,400 bytes. The byte budget
            // divided by this gives the number of frames to hold, at least 1 and at most
            // readAheadFrames.
            const auto frameBytes = static_cast<std::size_t> (info.width) * static_cast<std::size_t> (info.height) * 4;
            aheadLimit = std::clamp<std::size_t> (readAheadBytes / std::max<std::size_t> (frameBytes, 1), 1, readAheadFrames);
            // acceptMovie answers this by wanting frame 0, which wakes the worker for its first
            // decode.
            renderQueue().async ([weak, generation = opened,
                                  facts = MovieFacts { info.framesPerSecond, info.totalFrames, info.durationSeconds }] {
                if (const auto self = weak.lock())
                    self->acceptMovie (generation, facts);
            });
            continue;
        }

        if (formsToApply())
        {
            // The render side has said what it takes: the pictures from here on come that way.
            guard.unlock();
            decoderForms = forms;
            decoder->setForms (*forms);
            continue;
        }

        if (! asked())
        {
            // Nothing asked: one more frame ahead, and back to see whether a request came meanwhile.
            guard.unlock();
            // takeSpare takes the lock itself, hence the unlock before it.
            auto frame = takeSpare();
            frame->generation = opened;
            auto decoded = decoder->next (frame->picture, frame->index);
            // Three outcomes: an error, success with a picture, or success with false, which means
            // the movie has no further frame.
            if (decoded && ! *decoded)
            {
                // The end: the movie goes on from its first frame, as a loop plays it.
                frame->index = 0;
                decoded = decoder->frame (0, frame->picture);
            }
            if (! decoded)
                consoleLine (decoded.error().message);
            guard.lock();
            // The lock was open during the decode, so a newer url may have arrived; the frame then
            // belongs to the old movie and is dropped.
            if (decoded && *decoded && requestedGeneration == opened)
                readyFrames.push_back (std::move (frame));
            else
                aheadStopped = true;
            continue;
        }

        // Frame and sequence are read together, so the answer carries the number of the very
        // request it serves, even if want moves on during the decode.
        const auto target = wantedFrame;
        const auto sequence = wantedSequence;
        auto frame = takeReady (target, opened);
        if (frame == nullptr)
        {
            // A seek: what was read ahead lies elsewhere.
            readyFrames.clear();
            guard.unlock();
            aheadStopped = false;
            frame = takeSpare();
            frame->generation = opened;
            frame->index = target;
            const auto decoded = decoder->frame (target, frame->picture);
            if (! decoded)
            {
                consoleLine (decoded.error().message);
                aheadStopped = true;
            }
            if (! decoded || ! *decoded)
                frame.reset();
            // Retaken before the answer is published; want may have asked for another frame by
            // now, and asked() then brings the worker straight back.
            guard.lock();
        }
        std::shared_ptr<Decoded> replaced;
        if (frame != nullptr)
        {
            // The render thread takes it at its next frame.
            frame->sequence = sequence;
            if (frame->generation == requestedGeneration)
                loading = false;
            // An earlier answer the render side has not collected is replaced, and recycled after
            // the unlock because recycle takes the lock itself.
            replaced = std::exchange (answer, std::move (frame));
        }
        // Recorded even when the decode failed, so that a broken frame is not tried endlessly.
        answeredFrame = target;
        answeredGeneration = opened;
        guard.unlock();
        recycle (std::move (replaced));
    }
}

// Called with the lock held, by the worker and by want.
std::shared_ptr<AVPlayerWithSeek::Decoded> AVPlayerWithSeek::takeReady (std::int64_t frame, std::uint64_t generation)
{
    // The first frame read ahead at or past the one asked for, when the one read before it lies
    // before it (a stream with gaps); the frames before it are dropped.
    for (std::size_t i = 0; i < readyFrames.size(); ++i)
    {
        const auto index = readyFrames[i]->index;
        // With 4 and 7 ready and 5 asked for, 7 lands because 4 lies before 5. With 98, 99, 0
        // ready across a loop and 0 asked for, 98 and 99 are passed over, since no frame before
        // them is below 0.
        const bool lands = index == frame || (index > frame && i > 0 && readyFrames[i - 1]->index < frame);
        if (! lands)
            continue;
        if (readyFrames[i]->generation != generation)
            return nullptr;
        auto found = std::move (readyFrames[i]);
        readyFrames.erase (readyFrames.begin(), readyFrames.begin() + static_cast<std::ptrdiff_t> (i) + 1);
        // The frame takes the number asked for, so the time shown follows the request and not the
        // gap in the stream.
        found->index = frame;
        return found;
    }
    return nullptr;
}

std::shared_ptr<AVPlayerWithSeek::Decoded> AVPlayerWithSeek::takeSpare()
{
    {
        // Takes the lock itself, so no caller may hold it.
        const std::lock_guard guard (lock);
        if (! spareFrames.empty())
        {
            auto frame = std::move (spareFrames.back());
            spareFrames.pop_back();
            return frame;
        }
    }
    return std::make_shared<Decoded>();
}

void AVPlayerWithSeek::recycle (std::shared_ptr<Decoded> frame)
{
    // Only a frame nobody else holds is reused, and only a few are kept.
    if (frame == nullptr || frame.use_count() != 1)
        return;
    frame->picture.release();
    const std::lock_guard guard (lock);
    if (spareFrames.size() < spareFrameLimit)
        spareFrames.push_back (std::move (frame));
}

//==============================================================================
void AVPlayerWithSeek::acceptMovie (std::uint64_t generation, MovieFacts facts)
{
    // Facts of a movie older than the one shown are ignored.
    if (generation < shownGeneration)
        return;
    shownGeneration = generation;
    framesPerSecond = facts.framesPerSecond;
    // At least one frame, so that frame 0 can be asked for and wrapping has a valid count.
    frameCount = std::max<std::int64_t> (facts.totalFrames, 1);
    durationSeconds = facts.durationSeconds;
    movieSeconds = facts.durationSeconds;
    displayFrame = 0;
    playStartFrame = 0;
    playStartTime = now();
    syncFrame = 0;
    // Lies outside the 0 to 1 range, so the next progress value in that range passes the equality
    // test in seek, even 0.
    lastSyncPos = -1.0f;
    lastSyncedFrame = -1;
    lastSyncedOffset = -1;
    lastRenderTime = playStartTime;
    // Last, because want stamps its request with the shownGeneration set above.
    want (0);
}

void AVPlayerWithSeek::acceptFrame (std::shared_ptr<Decoded> frame)
{
    // A frame that answers an earlier request than the one shown last comes too late.
    if (frame->generation != shownGeneration || frame->sequence < acceptedSequence)
    {
        recycle (std::move (frame));
        return;
    }
    // Sequence numbers only grow, so a slow decode cannot replace the picture of a later request.
    acceptedSequence = frame->sequence;
    recycle (std::exchange (pending, std::move (frame)));
}

bool AVPlayerWithSeek::isSettled() const
{
    const std::lock_guard guard (lock);
    // Answered means decoded and handed over; the picture may still wait for pixelBuffer to upload
    // it.
    return ! loading.load() && answeredGeneration == wantedGeneration && answeredFrame == wantedFrame;
}

void AVPlayerWithSeek::acceptFailure (std::uint64_t generation, std::string reason)
{
    const std::lock_guard guard (lock);
    // A newer url has been requested meanwhile, so this failure no longer concerns the player.
    if (generation != requestedGeneration)
        return;
    loadFailure = std::move (reason);
    loading = false;
}

void AVPlayerWithSeek::want (std::int64_t frame)
{
    std::shared_ptr<Decoded> ready;
    {
        const std::lock_guard guard (lock);
        // pixelBuffer asks on each call; repeating the same frame of the same movie costs nothing
        // and keeps its sequence number.
        if (wantedFrame == frame && wantedGeneration == shownGeneration)
            return;
        wantedFrame = frame;
        wantedGeneration = shownGeneration;
        ++wantedSequence;
        // A frame the worker has read ahead answers at once.
        ready = takeReady (frame, shownGeneration);
        if (ready != nullptr)
        {
            ready->sequence = wantedSequence;
            if (ready->generation == requestedGeneration)
                loading = false;
            answeredFrame = frame;
            answeredGeneration = shownGeneration;
        }
    }
    // Wakes the worker in both cases: to decode the frame, or to refill the place that takeReady
    // has freed.
    wake_.notify_all();
    // Done after the lock is released, since acceptFrame may recycle a frame and recycle locks.
    if (ready != nullptr)
        acceptFrame (std::move (ready));
}

//==============================================================================
void AVPlayerWithSeek::seek (float toProgress)
{
    // A progress value sent again unchanged is ignored, so it does not pull free playback back to
    // the same place.
    if (frameCount <= 0 || framesPerSecond <= 0 || toProgress == lastSyncPos)
        return;
    lastSyncPos = toProgress;
    const auto q = std::clamp (toProgress, 0.0f, 1.0f);
    // For 300 frames, 0.5 gives 150 and 1.0 gives 300, one past the last frame; the free path
    // limits that to 299, and syncTick wraps it.
    const auto frame = static_cast<std::int64_t> (static_cast<double> (q) * static_cast<double> (frameCount));
    if (renderSynced)
    {
        syncFrame = frame;
        return;
    }
    // The end of the movie is its last frame.
    displayFrame = std::min (frame, frameCount - 1);
    // Free playback counts from this frame and time, so both move together with each jump.
    playStartFrame = displayFrame;
    playStartTime = now();
}

void AVPlayerWithSeek::syncTick()
{
    if (framesPerSecond <= 0 || frameCount < 1)
        return;
    // The offset is in seconds: -0.5 at 30 frames a second is -15, so syncFrame 10 of 300 leads to
    // -5, which wraps to 295.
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
    // lastRenderTime moves only when a new target is applied, so parts of a frame add up over
    // several ticks. Once a whole frame has passed, syncFrame changes and the next tick shows it.
    const auto advance = static_cast<std::int64_t> ((time - lastRenderTime) * framesPerSecond);
    syncFrame = wrapFrame (syncFrame + advance, frameCount);
}

void AVPlayerWithSeek::advanceFreePlayback()
{
    if (! renderPlaying || frameCount <= 0 || framesPerSecond <= 0)
        return;
    const auto elapsed = std::max (0.0, now() - playStartTime);
    // Counted from the start point instead of adding up steps, so rounding does not accumulate.
    // The small term lifts a product such as 2.9999999999 to frame 3, where floor alone would give
    // 2.
    const auto frame = playStartFrame + static_cast<std::int64_t> (std::floor (elapsed * framesPerSecond + 1e-9));
    // Starting at 290 of 300 and one second on at 30 frames a second, 320 wraps to 20 when looping
    // and stops at 299 otherwise.
    displayFrame = settings.isLooping ? wrapFrame (frame, frameCount) : std::min (frame, frameCount - 1);
}

std::shared_ptr<GPUBuffer> AVPlayerWithSeek::pixelBuffer (GPUBufferPool* pool)
{
    if (renderSynced)
        syncTick();
    else
        advanceFreePlayback();
    // Asked before the answer is collected, so a frame already read ahead can be shown in this
    // same call.
    if (frameCount > 0)
        want (displayFrame);
    std::shared_ptr<Decoded> answered;
    {
        const std::lock_guard guard (lock);
        // Moving leaves the slot empty, so each answer is taken once.
        answered = std::move (answer);
    }
    if (answered != nullptr)
        acceptFrame (std::move (answered));

    // Done once, on the first call with a pool; until then the decoder works with the forms it was
    // opened with.
    if (pool != nullptr && ! formsPublished)
        publishForms();
    if (pending != nullptr && pool != nullptr)
    {
        auto picture = std::exchange (pending, nullptr);
        uploaded = uploader.upload (picture->picture, *pool);
        uploadedIndex = picture->index;
        uploadedForm = picture->picture.form;
        // Frame 150 at 30 frames a second gives 5.0 seconds, which updateTimeStamp later reads.
        shownSeconds = framesPerSecond > 0 ? static_cast<double> (uploadedIndex) / framesPerSecond : 0.0;
        recycle (std::move (picture));
    }
    // Without a new picture the last one uploaded is returned again; before the first upload this
    // is null.
    return uploaded;
}

void AVPlayerWithSeek::publishForms()
{
    GLPlatform::shared().makeCurrent();
    const auto forms = formsTaken (settings.conversion);
    {
        const std::lock_guard guard (lock);
        takenForms = forms;
    }
    formsPublished = true;
    // Wakes a worker whose decoder was opened without forms, so that it applies them.
    wake_.notify_all();
}

//==============================================================================
void AVPlayerWithSeek::postPlayState()
{
    // The caller's state is copied now and applied later on the render queue, so the caller need
    // not touch the fields that side plays from.
    renderQueue().async ([weak = weak_from_this(), playing = freePlaying && ! synced, isSynced = synced,
                          paused = manuallyPaused.get()] {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        // Only the change to synced counts. These comparisons need the old render state, so they
        // must stay ahead of the assignments below.
        if (isSynced && ! self->renderSynced)
        {
            // The picture now follows the progress value: the next one given applies.
            self->lastSyncPos = -1.0f;
            self->syncFrame = self->displayFrame;
            self->lastSyncedFrame = -1;
        }
        if (playing && ! self->renderPlaying)
        {
            // Starting continues from the picture on show; when already playing, the start point
            // is kept so that the position does not jump.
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
    // A synced player never plays freely: its frames come from seek and syncTick, and clearing
    // manuallyPaused lets syncTick run on between progress values.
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
        // Synced mode starts out paused, so the picture waits for progress values until play is
        // called.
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
    // Ends the running time stamp chain, whose next tick finds another number. wake does not
    // restart it; startTimeStampTimer has to be called again.
    ++timerGeneration;
}

void AVPlayerWithSeek::wake()
{
    sleeping = false;
}

void AVPlayerWithSeek::stop()
{
    ++timerGeneration;
    // manuallyPaused is left as it was, so a later refreshPlayState can take up playing again.
    freePlaying = false;
    postPlayState();
}

void AVPlayerWithSeek::startTimeStampTimer()
{
    if (sleeping.get())
        return;
    // Each start takes a new number, so the chain of an earlier start ends at its next tick and
    // only one goes on.
    const auto generation = ++timerGeneration;
    updateTimeStamp();
    struct Tick
    {
        static void schedule (std::weak_ptr<AVPlayerWithSeek> weak, std::uint64_t generation)
        {
            // Each tick posts the next one, and the weak pointer lets the player go between ticks.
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
    // Covers a movie whose length is still unknown or zero, which would make the division below
    // meaningless.
    if (seconds < 0 || ! (length > 0) || std::isnan (seconds))
        return;
    // 30 seconds into a movie of 120 gives a progress of 0.25 and the text "0:30".
    progress = static_cast<float> (seconds / length);
    timeStamp = timeStampText (seconds);
}

} // namespace qv
