#include "project/Project.h"

#include "audio/DSPProcessor.h"
#include "audio/MediaPlayer.h"
#include "platform/Console.h"
#include "platform/Hashing.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Chain.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/mix/ISFMixer.h"
#include "values/FloatValue.h"
#include "values/HostParameters.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>

namespace qv {

// The repeating autosave timer: each tick re-arms itself while the timer is on. Stopping turns
// it off, so a tick still waiting in the main queue does nothing when it comes due. Main thread.
struct Project::AutosaveTimer
{
    std::weak_ptr<Project> project;
    bool on = true;
};

namespace {

std::string describeMods (const TrackMods& mods)
{
    auto flag = [] (bool on) { return on ? "true" : "false"; };
    std::string text = "Mods(mod1: ";
    text += flag (mods.mod1);
    text += ", mod2: ";
    text += flag (mods.mod2);
    text += ", mod3: ";
    text += flag (mods.mod3);
    text += ", color: ";
    text += flag (mods.color);
    text += ", feedback: ";
    text += flag (mods.feedback);
    const bool globals[] = { mods.global1, mods.global2, mods.global3, mods.global4,
                             mods.global5, mods.global6, mods.global7, mods.global8 };
    for (int i = 0; i < 8; ++i)
    {
        text += ", global" + std::to_string (i + 1) + ": ";
        text += flag (globals[i]);
    }
    return text + ")";
}

// The current local date and time as "2026-12-16 02:15:00 +0000".
std::string localDateAndTime()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[64];
    const auto length = std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string (text, length);
}

TrackMods combined (const TrackMods& a, const TrackMods& b)
{
    return { a.mod1 || b.mod1, a.mod2 || b.mod2, a.mod3 || b.mod3, a.color || b.color,
             a.feedback || b.feedback, a.global1 || b.global1, a.global2 || b.global2,
             a.global3 || b.global3, a.global4 || b.global4, a.global5 || b.global5,
             a.global6 || b.global6, a.global7 || b.global7, a.global8 || b.global8 };
}

} // namespace

Project::Project()
    : kit (std::make_shared<ISFRenderKit>()),
      masterMixer (std::make_shared<ISFMixer> (BlendMode::mix, true)),
      previewItemMixer (std::make_shared<ISFMixer> (BlendMode::alphaBlack, false)),
      macros (std::make_shared<ManualModSources>()),
      mainQueue (&MainQueue::shared()),
      player (std::make_shared<MediaPlayer>())
{
}

Project::~Project()
{
    stopAutosaveTimer();
    // The write owns a copy of the record and of the writer; the queue lets it end before it
    // goes, so no write outlives whoever set the writer up with the project.
    autosaveQueue.reset();
}

std::shared_ptr<Project> Project::make (std::weak_ptr<NotificationCenter> centre)
{
    auto project = std::make_shared<Project>();
    project->notifications = std::move (centre);
    project->identity = Uuid::random();
    project->setTracks ({});
    project->bindHostParameters();
    return project;
}

std::shared_ptr<Project> Project::copying (const Project& source)
{
    auto copy = std::make_shared<Project>();
    copy->identity = Uuid::random();
    // The copy shares the source's tracks, so it must hand them the same centre, not none.
    copy->notifications = source.notifications;
    copy->saveLocation = source.saveLocation.get();
    copy->setTracks (source.trackList.get());
    copy->changed.emit();
    return copy;
}

void Project::attachNotifications (std::weak_ptr<NotificationCenter> centre)
{
    notifications = std::move (centre);
    for (const auto& track : trackList.get())
        track->attachNotifications (notifications);
}

void Project::postPingMIDIUpdate() const
{
    if (auto centre = notifications.lock())
        centre->post (notifications::pingMIDIUpdate);
}

void Project::setTracks (TrackList newTracks)
{
    // Numbered before the list is published, so its observers never see the old positions.
    for (std::size_t i = 0; i < newTracks.size(); ++i)
    {
        newTracks[i]->attachNotifications (notifications);
        newTracks[i]->setTrackIndex (static_cast<int> (i));
    }
    trackList = std::move (newTracks);
    postPingMIDIUpdate();
    bindHostParameters();
}

void Project::setMasterOutput (float level)
{
    // The host and MIDI send 0 to 1; anything else is kept inside, and a value that is no number
    // changes nothing.
    if (std::isnan (level))
        return;
    master = std::clamp (level, 0.0f, 1.0f);
}

Subscription Project::subscribe (std::function<void()> slot) const
{
    return changed.connect (std::move (slot));
}

//==============================================================================
// Host parameters.

void Project::attachAudioUnitModel (std::shared_ptr<HostTrackParameters> model)
{
    auModel = model;
    if (model != nullptr)
        for (std::size_t i = 0; i < trackList.get().size(); ++i)
            bindTrack (i, *model);
}

void Project::bindHostParameters()
{
    if (auto model = auModel.lock())
        for (std::size_t i = 0; i < trackList.get().size(); ++i)
            bindTrack (i, *model);
}

void Project::bindTrack (std::size_t index, const HostTrackParameters& model)
{
    const auto& list = trackList.get();
    if (index >= list.size())
        return;

    auto& track = *list[index];
    // A list shorter than the index leaves that hook as it was.
    auto pick = [index] (const std::vector<std::shared_ptr<HostParameter>>& parameters,
                         std::shared_ptr<HostParameter> current) -> std::weak_ptr<HostParameter>
    {
        return index < parameters.size() ? parameters[index] : std::move (current);
    };
    using Control = HostTrackParameters::Control;
    track.bindHostParameters (pick (model.hostTrackParameters (Control::fader), track.auFader()),
                              pick (model.hostTrackParameters (Control::mod1), track.auMod1()),
                              pick (model.hostTrackParameters (Control::mod2), track.auMod2()),
                              pick (model.hostTrackParameters (Control::mod3), track.auMod3()));
}

void Project::forwardFaderEdit (const Track* track, FaderEditPhase phase, float value)
{
    auto model = auModel.lock();
    if (track == nullptr || model == nullptr)
        return;

    const auto& list = trackList.get();
    const auto found = std::find_if (list.begin(), list.end(), [track] (const auto& each) { return *each == *track; });
    if (found == list.end())
        return;

    const auto position = static_cast<std::size_t> (found - list.begin());
    const auto faders = model->hostTrackParameters (HostTrackParameters::Control::fader);
    if (position >= faders.size() || faders[position] == nullptr)
        return;

    auto& parameter = *faders[position];
    using EditingState = HostParameter::EditingState;
    switch (phase)
    {
        case FaderEditPhase::begin:
            parameter.setEditingState (EditingState::began);
            break;
        case FaderEditPhase::value:
            // The host's fader runs from 0 to 100; a value that is no number is not sent.
            if (std::isfinite (value))
                parameter.setValue (std::clamp (value, 0.0f, 1.0f) * 100.0f);
            break;
        case FaderEditPhase::end:
            // A gesture without a value between its begin and end (a click) still reaches the
            // host as a touch and a release: hosts refuse a release they saw no touch for.
            if (parameter.editingState() == EditingState::began)
                parameter.setValue (parameter.value());
            parameter.setEditingState (EditingState::ended);
            parameter.setValue (parameter.value());
            break;
    }
}

//==============================================================================
// Connecting, clearing, taking over.

std::shared_ptr<ProjectAppState> Project::appState() const
{
    return ui.load (std::memory_order_acquire).lock();
}

void Project::setCurrentTrackInUI (const std::shared_ptr<Track>& track) const
{
    if (auto state = appState())
        state->setCurrentTrack (track);
}

void Project::connect (std::shared_ptr<ProjectAppState> appStateToShow, std::shared_ptr<HostTrackParameters> model,
                       std::optional<float> controllerSmoothing, std::shared_ptr<DSPProcessor> newAnalyser)
{
    ui.store (appStateToShow, std::memory_order_release);
    if (newAnalyser != nullptr)
    {
        attachAnalyser (newAnalyser);
        // Outside a host the player opens the default devices and builds its path.
        player->attachAnalyser (newAnalyser);
        player->selectDefaultDevices();
    }
    attachAudioUnitModel (std::move (model));
    const auto& list = trackList.get();
    setCurrentTrackInUI (list.empty() ? nullptr : list.front());
    postPingMIDIUpdate();
    updateModUsage();
    // The MIDI module and the Link session belong to the instance, which attaches them to the
    // project beside this call and detaches them before detach.
    if (controllerSmoothing.has_value())
        applyControllerSmoothing (*controllerSmoothing);
    startAutosaveTimer();
    consoleLine ("Timer started.");
}

void Project::applyControllerSmoothing (float smoothing)
{
    for (const auto& track : trackList.get())
        for (auto* value : { &track->fader(), &track->mod1(), &track->mod2(), &track->mod3() })
            value->setManualSmoothing (smoothing);
}

void Project::attachAnalyser (const std::shared_ptr<DSPProcessor>& newAnalyser)
{
    const auto previous = analyser.lock();
    analyser = newAnalyser;
    const std::weak_ptr<Project> self = weak_from_this();

    // The receiver is the analyser's render-side field: it changes on the render queue, in order
    // with the ticks, so no tick writes this project's levels once it has let go.
    if (previous != nullptr && previous != newAnalyser)
        renderQueue().async ([weakPrevious = std::weak_ptr (previous), self]
        {
            if (const auto old = weakPrevious.lock())
                old->setLevelReceiver ({});
            if (const auto project = self.lock())
                project->setAudioLevels (0.0f, 0.0f);
        });
    if (newAnalyser != nullptr)
        renderQueue().async ([weakAnalyser = std::weak_ptr (newAnalyser), self]
        {
            if (const auto current = weakAnalyser.lock())
                current->setLevelReceiver (self);
        });
}

void Project::detach()
{
    attachAnalyser (nullptr);
    attachAudioUnitModel (nullptr);
    ui.store ({}, std::memory_order_release);
    clear();
    player->attachAnalyser (nullptr);
}

void Project::clear()
{
    // A connected project writes its autosave once more before it empties, so that what was
    // done since the last tick survives closing it.
    if (saveTimer != nullptr)
        autoSaveAndWait();

    for (const auto& track : trackList.get())
    {
        const auto active = track->activeModule();
        if (active == nullptr)
            continue;
        // Video sources stop here before their item goes empty.
        for (const auto& effect : active->videoEffects().get())
            effect->clearRenderer();
    }

    // The audio path stops with the video.
    player->pause();
    player->resetAudioEngine();

    saveLocation = std::nullopt;
    setTracks ({});
    changed.emit();
    stopAutosaveTimer();
}

void Project::takeOver (const Project& loaded)
{
    saveLocation = loaded.saveLocation.get();
    setTracks (loaded.trackList.get());
    // The file's player settings come with its tracks, so the next save keeps them.
    player->takeOver (loaded.mediaPlayer());
    changed.emit();
}

//==============================================================================
// Track list edits.

void Project::removeTrack (const Track& track)
{
    auto list = trackList.get();
    const auto found = std::find_if (list.begin(), list.end(), [&track] (const auto& each) { return each->id() == track.id(); });
    if (found == list.end())
        return;
    const auto position = static_cast<std::size_t> (found - list.begin());
    // Keeps the removed track alive until the UI state has let go of it.
    const auto removed = *found;
    std::erase_if (list, [&track] (const auto& each) { return each->id() == track.id(); });
    std::shared_ptr<Track> replacement;
    if (! list.empty())
        replacement = list[std::min (position, list.size() - 1)];
    setTracks (std::move (list));
    if (auto state = appState())
        state->trackRemoved (*removed, replacement);
}

void Project::moveTrackUp (const Track& track)
{
    auto list = trackList.get();
    const auto found = std::find_if (list.begin(), list.end(), [&track] (const auto& each) { return *each == track; });
    if (found == list.end() || found == list.begin())
        return;

    const auto position = found - list.begin();
    auto moving = *found;
    list.erase (found);
    setTracks (list);
    list.insert (list.begin() + (position - 1), std::move (moving));
    setTracks (std::move (list));
}

void Project::moveTrackDown (const Track& track)
{
    auto list = trackList.get();
    const auto found = std::find_if (list.begin(), list.end(), [&track] (const auto& each) { return *each == track; });
    if (found == list.end() || found + 1 == list.end())
        return;

    const auto position = found - list.begin();
    auto moving = *found;
    list.erase (found);
    setTracks (list);
    list.insert (list.begin() + (position + 1), std::move (moving));
    setTracks (std::move (list));
}

void Project::updateModUsage()
{
    TrackMods all;
    for (const auto& track : trackList.get())
    {
        track->updateActiveMods();
        all = combined (all, track->activeMods().get());
    }
    macros->setHasMods (all);
    consoleLine ("updated " + describeMods (all));
    changed.emit();
}

std::string Project::trackName (const Uuid& trackId) const
{
    for (const auto& track : trackList.get())
        if (track->id() == trackId)
            return track->name().get();
    return "Missing Track";
}

//==============================================================================
// Autosave.

void Project::setAutosaveWriter (AutosaveWriter writer)
{
    autosaveWriter = std::move (writer);
}

bool Project::autosaveTimerRunning() const noexcept
{
    return saveTimer != nullptr;
}

void Project::startAutosaveTimer()
{
    stopAutosaveTimer();
    auto timer = std::make_shared<AutosaveTimer>();
    timer->project = weak_from_this();
    saveTimer = timer;

    // Each tick holds the timer's state, never the project: a project that goes away just ends it.
    struct Tick
    {
        std::shared_ptr<AutosaveTimer> timer;
        MainQueue* queue;

        void arm() const
        {
            const auto interval = std::chrono::milliseconds (static_cast<long long> (autosaveIntervalSeconds * 1000.0));
            queue->postAfter (interval, [tick = *this] { tick.fire(); });
        }

        void fire() const
        {
            if (! timer->on)
                return;
            auto project = timer->project.lock();
            if (project == nullptr)
                return;
            project->autoSave();
            if (timer->on)
                arm();
        }
    };
    Tick { std::move (timer), mainQueue }.arm();
}

void Project::stopAutosaveTimer()
{
    if (saveTimer != nullptr)
        saveTimer->on = false;
    saveTimer.reset();
}

namespace {

// Runs the writer on the record; a failure is reported here, in the autosave's words, rather than
// by the queue.
void writeAutosave (const Project::AutosaveWriter& writer, const Json& record)
{
    try
    {
        writer (record);
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Autosave failed: ") + error.what());
    }
    catch (...)
    {
        consoleLine ("Autosave failed.");
    }
}

} // namespace

std::optional<Json> Project::autosaveRecord() const
{
    try
    {
        return toJson (*this);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

SerialQueue& Project::autosaveWriteQueue()
{
    if (autosaveQueue == nullptr)
        autosaveQueue = std::make_unique<SerialQueue> ("qv.autosave");
    return *autosaveQueue;
}

void Project::autoSave()
{
    consoleLine ("Autosave function called at: " + localDateAndTime());
    if (! autosaveWriter)
        return;

    if (writing.load (std::memory_order_acquire))
    {
        consoleLine ("Autosave skipped: the previous one is still being written.");
        return;
    }

    auto record = autosaveRecord();
    if (! record.has_value())
        return;

    writing.store (true, std::memory_order_release);
    autosaveWriteQueue().async ([writer = autosaveWriter, record = std::move (*record), &done = writing]
    {
        writeAutosave (writer, record);
        done.store (false, std::memory_order_release);
    });
}

void Project::autoSaveAndWait()
{
    consoleLine ("Autosave function called at: " + localDateAndTime());
    if (! autosaveWriter)
        return;

    const auto record = autosaveRecord();
    if (! record.has_value())
        return;

    // Queued behind a write still running, so the older record can never land last.
    autosaveWriteQueue().sync ([this, &record] { writeAutosave (autosaveWriter, *record); });
}

//==============================================================================

std::size_t Project::hashValue() const
{
    const auto& list = trackList.get();
    std::size_t seed = combineHashOf (0, list.size());
    for (const auto& track : list)
        seed = combineHash (seed, track->hashValue());

    const auto& info = saveLocation.get();
    if (! info.has_value())
        return combineHashOf (seed, 0);

    seed = combineHashOf (seed, 1);
    seed = combineHashOf (seed, info->name);
    seed = combineHashOf (seed, info->url);
    return combineHashOf (seed, info->path);
}

const ISFRenderKit& Project::renderKit() const
{
    return *kit;
}

void Project::setAudioLevels (float newLow, float newHigh) noexcept
{
    storeAudioLevels (newLow, newHigh);
}

} // namespace qv
