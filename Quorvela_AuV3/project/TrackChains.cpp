/*
 * Switches the active chain of a track and keeps its selections valid while chains and effects are
 * added, removed or moved. Index changes go through setSelectedIndex to activate, which swaps the
 * chain inside a blocking render-queue step and then posts a main-queue task that publishes the
 * change. removeChain and settleAfterMove first work out where the selected and shown chains ended
 * up, and only then activate. List and index are read on the main thread before the blocking step;
 * the running flag is read inside it, because the render side owns it.
 */
#include "project/Track.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Chain.h"
#include "render/chain/VideoEffect.h"

#include <algorithm>
#include <cassert>

namespace qv {

namespace {

// The position of the chain object in the list, or -1.
int indexOf (const Track::ChainList& list, const std::shared_ptr<Chain>& chain)
{
    // The search compares pointers, so an equal but distinct chain object is not found. Null is
    // turned away first and gives -1.
    if (chain == nullptr)
        return -1;
    const auto found = std::find (list.begin(), list.end(), chain);
    return found == list.end() ? -1 : static_cast<int> (found - list.begin());
}

// The first effect equal to the given one, or the end.
Track::EffectList::const_iterator findEqual (const Track::EffectList& list, const VideoEffect& effect)
{
    // Compares the effects themselves, not the pointers. The iterator belongs to the list passed
    // in, so callers turn it into an offset before erasing from another copy.
    return std::find_if (list.begin(), list.end(), [&effect] (const auto& each) { return *each == effect; });
}

} // namespace

//==============================================================================
void Track::activateChain (int previousIndex)
{
    // The index is looked up in the current list, so callers that changed the list must know what
    // it points at now. Outside the list it gives null, and nothing is paused.
    activate (chainAt (previousIndex), false);
}

// Previous may be null, and may also be the chain that becomes active again.
void Track::activate (const std::shared_ptr<Chain>& previous, bool showSelection)
{
    // Waiting for itself would not deadlock (sync runs inline there), but the active chain would
    // change in the middle of a frame.
    assert (! renderQueue().isCurrent());

    // The caller waits below, so the list and index read here are the ones the step must use.
    const std::shared_ptr<Chain> next = chainAt (selection.get());
    // Capturing by reference works because sync returns only after the block has run.
    renderQueue().sync ([&]
    {
        active.store (next, std::memory_order_release);
        // Pausing comes before resuming because both can be the same chain, as when the selected
        // index is set again. In the opposite order a running track would end up with its active
        // chain paused.
        if (previous != nullptr)
            previous->pause();
        if (running && next != nullptr)
            next->resume();
    });

    // A track nobody holds yet (one being read) has no one to show its selection to.
    if (weak_from_this().expired())
        return;
    // The weak pointer keeps a waiting task from prolonging the life of the track.
    MainQueue::shared().post ([weak = weak_from_this(), showSelection]
    {
        if (const auto track = weak.lock())
            track->publishActivation (showSelection);
    });
}

void Track::publishActivation (bool showSelection)
{
    // Reads the index when the task runs, not when it was posted: if the selection went from 0 to
    // 3 in between, 3 is shown.
    if (showSelection)
        shownSelection = selection.get();
    postPingMIDIUpdate();
}

//==============================================================================
void Track::setSelectedIndex (int newIndex)
{
    // The old index must be read before the store, or the chain to pause could no longer be found.
    // There is no range check here: an index outside the list leaves the track without an active
    // chain.
    const int previous = selection.get();
    selection = newIndex;
    activateChain (previous);
}

void Track::selectChain (int at)
{
    if (at < 0 || static_cast<std::size_t> (at) >= chains.get().size())
        return;
    setSelectedIndex (at);
}

void Track::selectPreviousChain()
{
    int next = selection.get() - 1;
    // Wraps to the end: with four chains, stepping back from 0 gives -1 and then 3.
    if (next < 0)
        next = static_cast<int> (chains.get().size()) - 1;
    setSelectedIndex (next);
}

void Track::selectNextChain()
{
    const int next = selection.get() + 1;
    // With four chains, 3 steps to 4, which is outside, so 0 is taken. An empty list gives 0 too.
    // The max keeps a negative value out of the unsigned cast.
    setSelectedIndex (static_cast<std::size_t> (std::max (next, 0)) < chains.get().size() ? next : 0);
}

void Track::autoPlayNext()
{
    // Selecting waits for the render queue and must not happen inside it, so the step is left to
    // the main queue, whichever thread calls.
    MainQueue::shared().post ([weak = weak_from_this()]
    {
        if (const auto track = weak.lock())
            track->selectNextChain();
    });
}

//==============================================================================
void Track::addChain (std::shared_ptr<Chain> chain, bool select)
{
    chains.modify ([&chain] (ChainList& list) { list.push_back (std::move (chain)); });
    postPingMIDIUpdate();

    MainQueue::shared().post ([weak = weak_from_this(), select]
    {
        const auto track = weak.lock();
        if (track == nullptr || ! select)
            return;
        // The last position is worked out when the task runs, from the list as it is then.
        const int last = static_cast<int> (track->chains.get().size()) - 1;
        track->setSelectedIndex (last);
        // Set by hand, because setSelectedIndex activates without moving the shown index.
        track->shownSelection = last;
    });

    postPingMIDIUpdate();
}

void Track::duplicateChain (const Chain& chain)
{
    auto copy = chain.duplicate();
    if (copy == nullptr)
        return;
    copy->setName (copy->name().get() + " (copy)");

    chains.modify ([&copy] (ChainList& list) { list.push_back (std::move (copy)); });
    postPingMIDIUpdate();

    // The copy was appended, so it is last: with three chains before, its index is 3. The shown
    // index stays where it was.
    setSelectedIndex (static_cast<int> (chains.get().size()) - 1);
    postPingMIDIUpdate();
}

void Track::removeChain (const Chain& chain)
{
    const auto& before = chains.get();
    const auto found = std::find_if (before.begin(), before.end(), [&chain] (const auto& each) { return *each == chain; });
    if (found == before.end())
        return;

    // The selection follows its chains, not their positions.
    const auto selectedBefore = chainAt (selection.get());
    const auto shownBefore = chainAt (shownSelection.get());
    const int selectedIndexBefore = selection.get();
    const int shownIndexBefore = shownSelection.get();
    // An offset, because the iterator belongs to the list read here, while the erase works on the
    // list that modify passes in.
    const auto position = found - before.begin();

    chains.modify ([position] (ChainList& list) { list.erase (list.begin() + position); });
    postPingMIDIUpdate();

    const auto& after = chains.get();
    const int last = static_cast<int> (after.size()) - 1;
    // The inner min caps the index at the last position and the outer max lifts it to 0. With two
    // chains left, 2 becomes 1; with none left, last is -1 and the result is 0, where chainAt
    // finds nothing.
    const auto keepInside = [last] (int at) { return std::max (std::min (at, last), 0); };

    const int stillSelected = indexOf (after, selectedBefore);
    // Removing A from A, B, C with C selected moves the index from 2 to 1, still C. Removing C
    // itself also gives 1, which now selects B.
    selection = stillSelected >= 0 ? stillSelected : keepInside (selectedIndexBefore);

    if (shownBefore != nullptr)
    {
        const int stillShown = indexOf (after, shownBefore);
        shownSelection.setIfChanged (stillShown >= 0 ? stillShown : keepInside (shownIndexBefore));
    }

    // The chain that was active is paused only when it is still in the list.
    activate (stillSelected >= 0 ? selectedBefore : nullptr, false);
    postPingMIDIUpdate();
}

void Track::settleAfterMove()
{
    assert (! renderQueue().isCurrent());

    // The selections already follow their chains (setModules); one whose chain went to another
    // track stays where it was, inside the shorter list.
    const int last = static_cast<int> (chains.get().size()) - 1;
    const auto keepInside = [last] (int at) { return std::max (std::min (at, last), 0); };
    selection.setIfChanged (keepInside (selection.get()));
    shownSelection.setIfChanged (keepInside (shownSelection.get()));

    const std::shared_ptr<Chain> next = chainAt (selection.get());
    // Taken from the active pointer and not from an index, because the selection may already have
    // moved on to another chain.
    const std::shared_ptr<Chain> previous = activeModule();
    ChainList hidden;
    for (const auto& chain : chains.get())
        if (chain != next)
            hidden.push_back (chain);
    // A copy, so the post effects can be added to it without touching the published list.
    auto locked = preEffects.get();
    locked.insert (locked.end(), postEffects.get().begin(), postEffects.get().end());

    renderQueue().sync ([&]
    {
        active.store (next, std::memory_order_release);
        // The previous chain may have moved to another track, where it is not the playing one.
        if (previous != nullptr && previous != next)
            previous->pause();
        // The previous chain was already dealt with above, so it is passed over.
        for (const auto& chain : hidden)
            if (chain != previous)
                chain->pause();
        if (running)
        {
            if (next != nullptr)
                next->wakeSources();
            Chain::setSourcesRunning (locked, true);
        }
    });

    if (previous != next)
        MainQueue::shared().post ([weak = weak_from_this()]
        {
            if (const auto track = weak.lock())
                track->publishActivation (false);
        });
}

//==============================================================================
void Track::lockEffect (const VideoEffect& effect, Chain& from)
{
    std::shared_ptr<VideoEffect> taken;

    const auto& items = from.videoEffects().get();
    if (const auto found = findEqual (items, effect); found != items.end())
    {
        // Takes a share of ownership before the chain gets its shorter list, so the effect
        // outlives its removal.
        taken = *found;
        auto rest = items;
        rest.erase (rest.begin() + (found - items.begin()));
        from.setVideoEffects (std::move (rest));
    }
    else
    {
        // Searched only when the effect is not among the chain's items, so one call moves one
        // effect.
        const auto& afterFeedback = from.postFeedback().get();
        const auto inPost = findEqual (afterFeedback, effect);
        if (inPost == afterFeedback.end())
            return;
        taken = *inPost;
        auto rest = afterFeedback;
        rest.erase (rest.begin() + (inPost - afterFeedback.begin()));
        from.setPostFeedback (std::move (rest));
    }

    postEffects.modify ([&taken] (EffectList& list) { list.push_back (std::move (taken)); });
    enableEffectSwitchIfNeeded (postEffects.get(), *postSwitch);
}

void Track::unlockEffect (const VideoEffect& effect)
{
    const auto& locked = postEffects.get();
    const auto found = findEqual (locked, effect);
    if (found == locked.end())
        return;

    // The target is checked before anything is removed; otherwise, with no shown chain, the effect
    // would leave the post effects and land nowhere.
    const auto target = selectedChain();
    if (target == nullptr)
        return;

    // Copies the pointer first, because the erase below drops the list's own share of the effect.
    auto moved = *found;
    const auto position = found - locked.begin();
    postEffects.modify ([position] (EffectList& list) { list.erase (list.begin() + position); });
    enableEffectSwitchIfNeeded (postEffects.get(), *postSwitch);

    auto items = target->videoEffects().get();
    items.push_back (std::move (moved));
    target->setVideoEffects (std::move (items));
}

} // namespace qv
