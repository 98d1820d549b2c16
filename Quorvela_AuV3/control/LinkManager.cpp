/*
 * Shares tempo and play state with an Ableton Link session and answers beat queries for a given
 * host time. Changes from peers arrive through the Link callbacks and are posted to the main
 * queue, where they update the published fields. Local changes capture the session state, edit it,
 * commit it and then update the published field themselves. Beat and tempo queries read Link
 * directly instead of the published fields.
 */
#include "control/LinkManager.h"

#include "platform/Console.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/settings/UserDefaults.h"

#include <ableton/Link.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

// Works on differences, so the two clocks need not share an origin: a host time 5,000,000 ns ahead
// of now gives Link's now plus 5000 microseconds. The signed casts let a time in the past give a
// negative offset.
std::chrono::microseconds linkTimeAt (const ableton::Link& link, std::uint64_t hostTime)
{
    // Link counts on its own monotonic clock; carry the host time's distance from now over.
    const auto hostNow = static_cast<std::int64_t> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count());
    const auto offset = static_cast<std::int64_t> (hostTime) - hostNow;
    return link.clock().micros() + std::chrono::microseconds (offset / 1000);
}

} // namespace

LinkManager::LinkManager (PassKey) : link (std::make_unique<ableton::Link> (initialTempo)) {}

std::shared_ptr<LinkManager> LinkManager::create()
{
    // weak_from_this() is empty until a shared_ptr owns the object, so the constructor cannot
    // install the callbacks.
    auto manager = std::make_shared<LinkManager> (PassKey {});
    manager->installCallbacks();
    return manager;
}

LinkManager::~LinkManager()
{
    link->enable (false);
    link->setTempoCallback ([] (double) {});
    link->setStartStopCallback ([] (bool) {});
    link->setNumPeersCallback ([] (std::size_t) {});
}

void LinkManager::installCallbacks()
{
    const std::weak_ptr<LinkManager> weak = weak_from_this();
    link->setTempoCallback ([weak] (double bpm)
    {
        MainQueue::shared().post ([weak, bpm]
        {
            if (const auto manager = weak.lock())
                manager->sessionTempo.setIfChanged (bpm);
        });
    });
    link->setStartStopCallback ([weak] (bool isPlayingNow)
    {
        MainQueue::shared().post ([weak, isPlayingNow]
        {
            if (const auto manager = weak.lock())
            {
                manager->playing.setIfChanged (isPlayingNow);
                consoleLine ("Try change bpm");
            }
        });
    });
}

void LinkManager::setEnabled (bool on)
{
    link->enable (on);
    enabled.setIfChanged (on);
}

void LinkManager::setStartStopSyncEnabled (bool on)
{
    link->enableStartStopSync (on);
}

void LinkManager::applyEnabledPreference()
{
    const auto defaults = UserDefaults::standard();
    // Start/stop sync is set first, so the session already has that setting when it is enabled.
    setStartStopSyncEnabled (defaults.boolValue (startStopSyncEnabledKey));
    setEnabled (defaults.boolValue (enabledKey));
}

void LinkManager::setEnabledPreference (bool on)
{
    UserDefaults::standard().setValue (enabledKey, on);
    setEnabled (on);
}

void LinkManager::setTempo (double bpm)
{
    // NaN would pass through std::clamp, since its comparisons are all false, and reach the
    // session.
    if (! std::isfinite (bpm))
        return;
    const auto clamped = std::clamp (bpm, minimumTempo, maximumTempo);
    auto state = link->captureAppSessionState();
    state.setTempo (clamped, link->clock().micros());
    link->commitAppSessionState (state);
    // Link calls back only for a peer's change: a local commit updates the fields here.
    sessionTempo.setIfChanged (state.tempo());
}

void LinkManager::setPlaying (bool play)
{
    auto state = link->captureAppSessionState();
    state.setIsPlaying (play, link->clock().micros());
    link->commitAppSessionState (state);
    playing.setIfChanged (play);
}

std::size_t LinkManager::numPeers() const
{
    return link->numPeers();
}

double LinkManager::beatAtTime (std::uint64_t hostTime, double quantum) const
{
    const auto state = link->captureAppSessionState();
    return state.beatAtTime (linkTimeAt (*link, hostTime), quantum);
}

double LinkManager::tempo() const
{
    // Reads the session rather than sessionTempo, which belongs to the main thread, so that other
    // threads may call this.
    return link->captureAppSessionState().tempo();
}

} // namespace qv
