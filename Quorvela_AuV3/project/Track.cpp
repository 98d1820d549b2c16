/*
 * Builds, tears down and configures a track, and looks its chains up by position. The factories
 * fill a shared track and end in finishSetup, which activates the selected chain on the render
 * queue, so they block on that queue. The setters work on the main thread: they change the
 * published value first, then hand the render side its own copy, through an atomic flag for the
 * switches and through a render-queue task for the override size. Two indices are kept apart:
 * selection decides which chain gets activated, shownSelection which one selectedChain returns.
 */
#include "project/Track.h"

#include <algorithm>

#include "platform/Hashing.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Chain.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/passes/ISFResize.h"
#include "values/BoolValue.h"
#include "values/QuorvelaTextureManager.h"

#include <random>
#include <string_view>

namespace qv {

namespace {

// An unbiased draw from the operating system's random source: no generator state outlives the call.
TrackColor randomColour()
{
    std::random_device source;
    // Both bounds are inclusive, hence the minus one: ten colours give positions 0 to 9.
    std::uniform_int_distribution<std::size_t> pick (0, allTrackColors.size() - 1);
    return allTrackColors[pick (source)];
}

// Walks the case table for the JSON name. Every enumerator has a row there, so the empty result is
// left for a value outside the enum.
std::string_view rawValue (TrackColor colour)
{
    for (const auto& each : JsonEnumCases<TrackColor>::cases)
        if (each.value == colour)
            return each.name;
    return {};
}

std::size_t hashEffects (std::size_t seed, const Track::EffectList& effects)
{
    // The count goes in ahead of the effects, so the hash input marks where this list ends; an
    // empty list still contributes its 0.
    seed = combineHash (seed, effects.size());
    for (const auto& each : effects)
        seed = combineHash (seed, each->hashValue());
    return seed;
}

std::size_t hashChain (std::size_t seed, const Chain& chain)
{
    seed = combineHashOf (seed, chain.id());
    seed = hashEffects (seed, chain.videoEffects().get());
    return combineHashOf (seed, chain.name().get());
}

} // namespace

// Activates nothing and sets no delegate. That is left to finishSetup, which needs an owning
// shared_ptr to hand out a weak one, and none exists while the constructor runs.
Track::Track()
    : chains (ChainList { std::make_shared<Chain> (Chain::EffectList {}) }),
      postSwitch (std::make_shared<BoolValue> (false)),
      preSwitch (std::make_shared<BoolValue> (false)),
      autoPlayer (AutoPlayer::create()),
      resizePass (std::make_shared<ISFResize>()),
      trackMixer (std::make_shared<ISFMixer> (ISFMixer::BlendMode::max, true)),
      faderValue (FloatValue::make (defaultFader)),
      mod1Value (FloatValue::make (defaultMod)),
      mod2Value (FloatValue::make (defaultMod)),
      mod3Value (FloatValue::make (defaultMod)),
      feedbackStage (std::make_shared<ISFFeedback>())
{
}

Track::~Track()
{
    // The store's entry belongs to the track: drop it on the render queue, which owns the store.
    auto& queue = renderQueue();
    // Off the queue, the task may run after this object is gone, so it captures a copy of the key
    // and not the track.
    if (queue.isCurrent())
        QuorvelaTextureManager::shared().remove (storeKey);
    else
        queue.async ([key = storeKey] { QuorvelaTextureManager::shared().remove (key); });
}

std::shared_ptr<Track> Track::make (ChainList modules, bool blackOut)
{
    auto track = std::make_shared<Track>();
    track->chains = std::move (modules);
    // Replaces the constructor's mixer with one tied to the fader. Nobody else holds the track
    // yet, so a plain assignment is enough.
    track->trackMixer = std::make_shared<ISFMixer> (ISFMixer::BlendMode::max, blackOut, ParameterSource::fader);
    track->colour = randomColour();
    // Comes last because it activates a chain from the list stored above. With an empty list,
    // position 0 holds nothing and the track ends up without an active chain.
    track->finishSetup();
    return track;
}

std::shared_ptr<Track> Track::make (std::shared_ptr<VideoEffect> effect, bool blackOut)
{
    // The list gets a copy of the pointer, because the effect is still needed for the name below.
    // It must not be null.
    auto chain = std::make_shared<Chain> (Chain::EffectList { effect });
    chain->setName (effect->renderer().get().name());
    return make (ChainList { std::move (chain) }, blackOut);
}

void Track::finishSetup()
{
    updateActiveMods();
    // No chain was active before, so there is none to pause. With true, the shown index follows
    // the selected one once the main-queue task runs.
    activate (nullptr, true);
    focusFirst = true;
    if (const auto self = weak_from_this().lock())
        autoPlayer->setDelegate (std::weak_ptr<AutoPlayDelegate> (std::static_pointer_cast<AutoPlayDelegate> (self)));
}

//==============================================================================
void Track::attachNotifications (std::weak_ptr<NotificationCenter> centre)
{
    notifications = std::move (centre);
}

void Track::postPingMIDIUpdate() const
{
    // The centre is held weakly: with none attached, or after it is gone, nothing is posted.
    if (const auto centre = notifications.lock())
        centre->post (notifications::pingMIDIUpdate);
}

void Track::setModules (ChainList newModules)
{
    // A reordered list keeps the same chains selected: the selections follow the chain objects
    // to their new places. The active chain is the same object either way, so nothing is activated.
    const auto selectedBefore = chainAt (selection.get());
    const auto shownBefore = chainAt (shownSelection.get());

    // Both lookups had to come first: the old indices may point at other chains once the list is
    // replaced.
    chains = std::move (newModules);
    postPingMIDIUpdate();

    const auto placeOf = [this] (const std::shared_ptr<Chain>& chain) {
        const auto& list = chains.get();
        const auto found = std::find (list.begin(), list.end(), chain);
        return chain == nullptr || found == list.end() ? -1 : static_cast<int> (found - list.begin());
    };
    // With B selected in A, B, C, the new order B, A, C moves the index from 1 to 0. A chain that
    // is no longer listed gives -1 and leaves its index as it was, possibly past the end;
    // settleAfterMove pulls such an index back inside.
    if (const int moved = placeOf (selectedBefore); moved >= 0)
        selection.setIfChanged (moved);
    if (const int moved = placeOf (shownBefore); moved >= 0)
        shownSelection.setIfChanged (moved);
}

void Track::enableEffectSwitchIfNeeded (const EffectList& effects, BoolValue& effectSwitch)
{
    if (! effects.empty() && ! effectSwitch.isOn())
        effectSwitch.setIsOn (true);
}

void Track::setLockedEffects (EffectList effects)
{
    postEffects = std::move (effects);
    // Read back from the stored list, because the parameter has been moved from.
    enableEffectSwitchIfNeeded (postEffects.get(), *postSwitch);
}

void Track::setLockedPreEffects (EffectList effects)
{
    preEffects = std::move (effects);
    enableEffectSwitchIfNeeded (preEffects.get(), *preSwitch);
}

void Track::setOverrideRenderSize (RenderSize size)
{
    overrideSize = size;
    if (weak_from_this().expired())
    {
        // Not shared yet, so no render thread can see the track: the copy is written here.
        cachedSize = size;
        return;
    }
    // cachedSize is a plain field owned by the render side, so once the track is shared it is
    // written on the render queue.
    renderQueue().asyncWeak (shared_from_this(), [size] (Track& track) { track.cachedSize = size; });
}

void Track::setOverrideRendering (bool on)
{
    overrideOn = on;
    // Relaxed order is enough: the flag stands by itself and no other data is handed over through
    // it.
    renderOverrideOn.store (on, std::memory_order_relaxed);
}

void Track::setOverrideAspectRatio (bool on)
{
    keepAspect = on;
    renderKeepAspect.store (on, std::memory_order_relaxed);
}

void Track::setBackgroundRender (bool on)
{
    renderInBackground = on;
    renderInBackgroundOn.store (on, std::memory_order_relaxed);
}

void Track::bindHostParameters (std::weak_ptr<HostParameter> fader, std::weak_ptr<HostParameter> mod1,
                                std::weak_ptr<HostParameter> mod2, std::weak_ptr<HostParameter> mod3)
{
    hostFader = std::move (fader);
    hostMod1 = std::move (mod1);
    hostMod2 = std::move (mod2);
    hostMod3 = std::move (mod3);
}

void Track::regenerateIdentifiers()
{
    identity = Uuid::random();
    for (const auto& chain : chains.get())
        chain->regenerateIdentifiers();

    if (weak_from_this().expired())
    {
        storeKey = identity;
        return;
    }
    // The render side stores the output under the new id from the next frame on; the entry
    // under the old id names no track any more.
    renderQueue().sync ([this, newKey = identity]
    {
        // The removal comes before the assignment, while storeKey still names the old entry.
        QuorvelaTextureManager::shared().remove (storeKey);
        storeKey = newKey;
    });
}

//==============================================================================
std::shared_ptr<Chain> Track::chainAt (int position) const
{
    const auto& list = chains.get();
    // Any position outside the list gives null, position 0 of an empty list included. The
    // activation code relies on this and does no range check of its own.
    if (position < 0 || static_cast<std::size_t> (position) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t> (position)];
}

std::shared_ptr<Chain> Track::selectedChain() const
{
    // Uses the shown index, which can differ from the selected one: setSelectedIndex alone does
    // not move it.
    return chainAt (shownSelection.get());
}

std::shared_ptr<Chain> Track::activeModule() const
{
    // The acquire pairs with the release store made on activation. The lock gives null once the
    // last owner has let the chain go.
    return active.load (std::memory_order_acquire).lock();
}

//==============================================================================
std::size_t Track::hashValue() const
{
    const auto& list = chains.get();
    std::size_t seed = combineHash (0, list.size());
    for (const auto& chain : list)
        seed = hashChain (seed, *chain);
    seed = combineHashOf (seed, rawValue (colour.get()));
    seed = combineHashOf (seed, identity);
    seed = hashEffects (seed, postEffects.get());
    seed = combineHashOf (seed, selection.get());
    // The 1 or 0 tells a track with an active chain from one without.
    if (const auto chain = activeModule())
        return hashChain (combineHash (seed, 1), *chain);
    return combineHash (seed, 0);
}

} // namespace qv
