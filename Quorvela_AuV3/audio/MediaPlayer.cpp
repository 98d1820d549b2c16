/*
 * Plays a clip's file, or listens to an input device, through one engine shared by the process,
 * and passes the tapped samples to the attached analyser. An analyser outside a host must be
 * attached before selectDefaultDevices, which makes the engine and the device lists. Changing the
 * source or a device goes through audioPathChange, which rests the analyser and posts a rebuild to
 * the main queue; both set-up methods first call resetAudioEngine, then start the engine and wake
 * the analyser. On the render queue, feedAnalyser reaches the engine through an atomic pointer,
 * while a timer on the main queue keeps progress and time stamp current.
 */
#include "audio/MediaPlayer.h"

#include "audio/DSPProcessor.h"
#include "platform/Console.h"
#include "platform/audio/AudioEngine.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/files/FileURL.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace qv {

namespace {

// One engine for every player of the process, made when the first needs it and kept while any
// player holds it: there is one set of audio devices to open.
std::shared_ptr<AudioEngine> sharedEngine()
{
    static std::mutex lock;
    static std::weak_ptr<AudioEngine> kept;
    // Held over both the look-up and the creation, so two players starting together cannot each
    // make an engine. The static reference is weak: once the last holder lets go, the next call
    // makes a new engine.
    const std::lock_guard guard (lock);
    auto engine = kept.lock();
    if (engine == nullptr)
    {
        engine = std::make_shared<AudioEngine>();
        kept = engine;
    }
    return engine;
}

} // namespace

std::string MediaPlayer::timestampText (double seconds)
{
    // Negative times count as 0, and the cast drops the fraction. Minutes are not split into
    // hours: 125.9 gives "2:05" and 3600 gives "60:00".
    const auto whole = static_cast<long long> (std::max (seconds, 0.0));
    char text[32];
    std::snprintf (text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

MediaPlayer::MediaPlayer (MainQueue* queue) : mainQueue (queue != nullptr ? *queue : MainQueue::shared()) {}

MediaPlayer::~MediaPlayer()
{
    // Other holders may keep the shared engine alive after this player, so it is reset here
    // instead of relying on its destruction.
    if (engine != nullptr)
        engine->reset();
}

//==============================================================================
bool MediaPlayer::mayBuild() const
{
    // The weak pointer yields null both before an analyser is attached and after it has been
    // destroyed; either way no device may be opened.
    const auto attached = analyser.lock();
    return attached != nullptr && ! attached->isAuv3();
}

void MediaPlayer::ensureEngine()
{
    if (engine != nullptr)
        return;
    engine = sharedEngine();
    // A gain set before the engine existed was only stored, so it is applied now.
    engine->setGain (gain);
    // The release store pairs with the acquire load in feedAnalyser: a render tick that sees the
    // pointer also sees the engine fully constructed.
    renderEngine.store (engine.get(), std::memory_order_release);
    lists = std::make_unique<ObservableSCA> (engine);
    // An analyser attached before the engine existed was given no feed by attachAnalyser, so it
    // gets one here.
    if (const auto attached = analyser.lock())
        attached->setSampleFeed (weak_from_this());
}

void MediaPlayer::attachAnalyser (const std::shared_ptr<DSPProcessor>& newAnalyser)
{
    // The former analyser must stop asking this player for samples. Attaching the same analyser
    // again skips this step.
    if (const auto previous = analyser.lock(); previous != nullptr && previous != newAnalyser)
        previous->setSampleFeed ({});
    analyser = newAnalyser;
    // Without an engine there is nothing to feed (inside a host there never is): the analyser's
    // ticks then ask no feed at all. ensureEngine makes the player its feed.
    if (newAnalyser != nullptr && engine != nullptr)
        newAnalyser->setSampleFeed (weak_from_this());
}

void MediaPlayer::selectDefaultDevices()
{
    if (! mayBuild())
        return;
    ensureEngine();
    // The flag to test is passed as a member function pointer, so one search serves input and
    // output. It gives null when no record is marked default, and the set-up methods then return
    // without opening anything.
    const auto firstDefault = [] (const ObservableSCA::DeviceList& list, const Published<bool>& (ObservableAudioDevice::*flag)() const) {
        const auto found = std::find_if (list.begin(), list.end(), [flag] (const auto& record) { return ((*record).*flag)().get(); });
        return found != list.end() ? *found : nullptr;
    };
    setSelectedInputDevice (firstDefault (lists->inputDevices().get(), &ObservableAudioDevice::isDefaultInputDevice));
    setSelectedOutputDevice (firstDefault (lists->outputDevices().get(), &ObservableAudioDevice::isDefaultOutputDevice));
}

void MediaPlayer::setAudioSource (std::optional<AudioSource> newSource)
{
    // Stops here for an equal source, so no rebuild is posted; takeOver therefore calls
    // setupFilePlayback itself.
    if (source.get() == newSource)
        return;
    source = newSource;
    audioPathChange();
}

void MediaPlayer::setSelectedInputDevice (DevicePointer device)
{
    inputDevice = std::move (device);
    audioPathChange();
}

void MediaPlayer::setSelectedOutputDevice (DevicePointer device)
{
    outputDevice = std::move (device);
    audioPathChange();
}

void MediaPlayer::setBufferSize (int frames)
{
    // A request for 8 frames becomes 16, and 100000 becomes 16384. With an external source the
    // call below returns at once, and the new size reaches the engine at the next
    // setupExternalInput.
    tapSize = std::clamp (frames, minimumBufferSize, maximumBufferSize);
    setupFilePlayback();
}

void MediaPlayer::setGain (float newGain)
{
    // Every comparison with NaN is false, so std::clamp would let it through to the engine; the
    // previous gain stays instead.
    if (std::isnan (newGain))
        return;
    gain = std::clamp (newGain, 0.0f, 1.0f);
    if (engine != nullptr)
        engine->setGain (gain);
}

void MediaPlayer::audioPathChange()
{
    const auto attached = analyser.lock();
    if (attached == nullptr || attached->isAuv3())
        return;
    // The analyser rests from this moment, not only from when the posted rebuild runs.
    attached->setIsActive (false);
    // The task reads source and devices when it runs, so after several quick changes each rebuild
    // uses the latest choice. The weak pointer keeps a waiting task from prolonging the player's
    // life.
    mainQueue.post ([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (self == nullptr)
            return;
        if (self->source.get() == AudioSource::audioFile)
            self->setupFilePlayback();
        else if (self->source.get() == AudioSource::external)
            self->setupExternalInput();
        else
            self->resetAudioEngine();
        // Queued from within the rebuild task, after the set-up methods have run, because
        // resetAudioEngine switches the analyser off and would undo an earlier activation. Player
        // and analyser are looked up again, as either may be gone by then.
        renderQueue().async ([weak] {
            if (const auto player = weak.lock())
                if (const auto current = player->analyser.lock())
                    current->setIsActive (true);
        });
    });
}

//==============================================================================
void MediaPlayer::setupFilePlayback()
{
    if (! mayBuild() || source.get() != AudioSource::audioFile || outputDevice.get() == nullptr)
        return;
    resetAudioEngine();
    const auto output = outputDevice.get();
    output->setIsDefaultOutputDevice (true);
    consoleLine ("[AUDIO MANAGER] DID SET OUT ID TO " + std::to_string (output->id()));
    // Must follow resetAudioEngine, which stops the timer. Without a playable clip the ticks find
    // a total of 0 and show "0:00".
    startProgressTimer();

    const auto current = clip.get();
    if (current == nullptr)
        return;
    // A clip plays local files only.
    const auto file = current->localFile();
    if (! file)
    {
        consoleLine ("Audio file not played, not a local file: " + current->assetURL());
        return;
    }
    auto reader = AudioFileReader::open (*file);
    if (! reader)
    {
        consoleLine ("Audio file not played: " + reader.error());
        return;
    }
    // The length comes from the file itself, whether or not the clip has read it yet.
    fileRate = (*reader)->sampleRate();
    // Rate and length are taken before the reader is moved into the engine below; afterwards it
    // can no longer be asked.
    totalTime = (*reader)->duration();
    consoleLine ("Did setup audio tap");

    engine->setTapSize (tapSize.get());
    // An empty string means success. On an error the method returns before activating the
    // analyser.
    if (const auto error = engine->startFilePlayback (output->info(), std::move (*reader)); ! error.empty())
    {
        consoleLine ("Audio engine failed to start: " + error);
        return;
    }
    if (const auto attached = analyser.lock())
        attached->setIsActive (true);
    consoleLine ("Audio engine started successfully");
}

void MediaPlayer::setupExternalInput()
{
    // Unlike setupFilePlayback this does not check the source; audioPathChange calls it only for
    // the external one.
    if (! mayBuild() || inputDevice.get() == nullptr)
        return;
    resetAudioEngine();
    const auto input = inputDevice.get();
    input->setIsDefaultInputDevice (true);
    consoleLine ("[AUDIO MANAGER] DID SET ID TO " + std::to_string (input->id()));
    // Checked after the reset, so choosing a device without input channels still ends whatever ran
    // before.
    if (input->inputChannelCount() == 0)
    {
        consoleLine ("Input device " + input->name() + " does not have valid channels");
        return;
    }
    consoleLine ("Input device channels: " + std::to_string (input->inputChannelCount()));

    engine->setTapSize (tapSize.get());
    if (const auto error = engine->startInput (input->info()); ! error.empty())
    {
        consoleLine ("Audio engine failed to start: " + error);
        return;
    }
    if (const auto attached = analyser.lock())
        attached->setIsActive (true);
    consoleLine ("Audio engine started successfully");
}

void MediaPlayer::resetAudioEngine()
{
    consoleLine ("DID RESET AUDIO ENGINE");
    if (engine != nullptr)
        engine->reset();
    // Set to 0, not emptied: updateTimestamp, which skips an empty total, can still run and show
    // zero progress.
    totalTime = 0.0;
    seekStart = 0.0;
    stopProgressTimer();
    if (const auto attached = analyser.lock())
    {
        attached->setIsActive (false);
        // Each envelope is reset in its own main-queue task and held weakly, so a filter removed
        // in the meantime is simply passed over.
        for (const auto& filter : attached->filters())
            mainQueue.post ([weak = std::weak_ptr (filter->envelope())] {
                if (const auto envelope = weak.lock())
                    envelope->resetOutput();
            });
    }
}

//==============================================================================
void MediaPlayer::playAudioClip()
{
    if (source.get() != AudioSource::audioFile)
        return;
    const auto current = clip.get();
    // A running engine already has its path built, so moving to the start of the clip's range is
    // enough; otherwise the path is built anew.
    if (engine != nullptr && engine->isRunning() && current != nullptr)
        seek (current->timeRange().range().start.seconds());
    else
        setupFilePlayback();
}

void MediaPlayer::seek (double seconds)
{
    if (engine == nullptr || ! engine->isRunning() || engine->length() <= 0.0 || ! totalTime.get().has_value())
        return;
    // Within the file: a time past its end, or not a number, plays nothing beyond it.
    const double total = *totalTime.get();
    // In a file of 60 seconds, 75 becomes 60 and -3 becomes 0; NaN and infinity also start at 0.
    const double start = std::isfinite (seconds) ? std::clamp (seconds, 0.0, total) : 0.0;
    seekStart = start;
    engine->playFrom (start);
    // Shows the new position now; the timer's next tick may be up to a second away.
    updateTimestamp();
}

void MediaPlayer::pause()
{
    if (engine != nullptr && engine->isPlaying())
        engine->pause();
    stopProgressTimer();
    // Posted, so subscribers run after the caller has finished, and sent even when nothing was
    // playing.
    mainQueue.post ([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->changed.emit();
    });
}

bool MediaPlayer::isPlaying() const
{
    return engine != nullptr && engine->isPlaying();
}

// With a source other than the audio file, the clip is only stored and announced: the build, play,
// timer and time stamp calls all return early.
void MediaPlayer::useAudioFile (const std::filesystem::path& copiedFile)
{
    consoleLine ("DID COPY AUDIO " + fileURL (copiedFile));
    clip = AudioClip::create (fileURL (copiedFile));
    // Built first, so that once the engine runs, playAudioClip takes its seek branch and starts
    // the new clip at its range.
    setupFilePlayback();
    playAudioClip();
    startProgressTimer();
    updateTimestamp();
    mainQueue.post ([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->changed.emit();
    });
}

//==============================================================================
void MediaPlayer::startProgressTimer()
{
    if (source.get() != AudioSource::audioFile || timerRunning)
        return;
    timerRunning = true;
    // Tells this run's ticks from those still queued by an earlier one. If a start gives 1, a stop
    // 2 and the next start 3, the old tick carrying 1 ends itself; otherwise two chains of ticks
    // would run side by side.
    const int generation = ++timerGeneration;
    struct Tick
    {
        std::weak_ptr<MediaPlayer> player;
        int generation;
        void operator()() const
        {
            const auto self = player.lock();
            if (self == nullptr || ! self->timerRunning || self->timerGeneration != generation)
                return;
            self->updateTimestamp();
            // The tick posts a copy of itself with the same generation, so one chain continues
            // until the timer stops or the player is gone.
            self->mainQueue.postAfter (std::chrono::seconds (1), *this);
        }
    };
    mainQueue.postAfter (std::chrono::seconds (1), Tick { weak_from_this(), generation });
}

void MediaPlayer::stopProgressTimer()
{
    timerRunning = false;
    ++timerGeneration;
}

double MediaPlayer::currentPlaybackTime() const
{
    if (source.get() != AudioSource::audioFile || engine == nullptr || ! engine->isRunning())
        return 0.0;
    return engine->position();
}

void MediaPlayer::updateTimestamp()
{
    if (source.get() != AudioSource::audioFile || ! totalTime.get().has_value())
        return;
    const double total = *totalTime.get();
    // A position past the end is held at the total, so progress never exceeds 1. At 50 of 200
    // seconds, progress is 0.25 and the time stamp "0:50".
    const double elapsed = std::min (total, currentPlaybackTime());
    // A clip of no length has no progress to show, not a quotient that is no number.
    progress = total > 0.0 ? static_cast<float> (elapsed / total) : 0.0f;
    timestamp = timestampText (elapsed);
}

// The devices and the gain remain this player's own. The direct set-up at the end brings in the
// new clip even when the source is unchanged.
void MediaPlayer::takeOver (const MediaPlayer& loaded)
{
    videoClip = loaded.videoClip;
    clip = loaded.clip.get();
    tapSize = loaded.tapSize.get();
    setAudioSource (loaded.source.get());
    setupFilePlayback();
}

Subscription MediaPlayer::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

void MediaPlayer::feedAnalyser (DSPProcessor& target)
{
    // The raw pointer stays valid during the call because the player holds the engine for its
    // whole life. Null means that no engine has been made yet, so there is nothing to drain.
    auto* const current = renderEngine.load (std::memory_order_acquire);
    if (current == nullptr)
        return;
    current->drainTap ([&target] (std::span<const float> block, double rate) {
        target.storeLastSamples (std::vector<float> (block.begin(), block.end()), static_cast<float> (rate));
    });
}

//==============================================================================
Json JsonCoder<MediaPlayer>::encode (const MediaPlayer& player)
{
    Json object = Json::object();
    if (player.videoClip.has_value())
        object["video_clip"] = *player.videoClip;
    if (const auto& current = player.clip.get())
        object["audio_clip"] = toJson (*current);
    if (const auto& source = player.source.get())
        object["audio_source"] = toJson (*source);
    object["buffer_size"] = player.tapSize.get();
    return object;
}

void JsonCoder<MediaPlayer>::decodeInto (MediaPlayer& player, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    decodeGuarded<JsonCoder<MediaPlayer>> (path, [&] {
        // All members are read into locals first, so a failure in any of them leaves the player
        // unchanged.
        std::optional<Json> video;
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), "video_clip");
            found != nullptr && ! found->is_null())
        {
            // Kept as read; the video layers own its form.
            requireObject (*found, path.child ("video_clip"));
            video = *found;
        }
        auto audio = decodeMemberIfPresent<std::shared_ptr<AudioClip>> (json, "audio_clip", path);
        const auto source = decodeMemberIfPresent<AudioSource> (json, "audio_source", path);
        const auto size = decodeMemberIfPresent<int> (json, "buffer_size", path);

        // Assigned directly, not through the setters, so decoding never starts a rebuild. An
        // absent clip or buffer size keeps the player's value, while an absent video clip or
        // source clears it.
        player.videoClip = std::move (video);
        if (audio.has_value())
            player.clip = std::move (*audio);
        player.source = source;
        if (size.has_value())
            player.tapSize = std::clamp (*size, MediaPlayer::minimumBufferSize, MediaPlayer::maximumBufferSize);
    });
}

} // namespace qv
