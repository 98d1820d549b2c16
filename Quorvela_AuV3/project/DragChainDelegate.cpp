/*
 * Moves a dragged chain as soon as the drag enters a row, not when the button is released.
 * Entering finds the row's track, asks the shared slot for the dragged chain, then either reorders
 * that track's list or takes the chain out of its old track and inserts it here. Lists are edited
 * as copies and handed back through setModules, after which the tracks involved settle. Dropping
 * merely empties the slot.
 */
#include "project/DragChainDelegate.h"

#include "platform/Console.h"
#include "project/Chain.h"
#include "project/ListMove.h"
#include "project/Project.h"
#include "project/Track.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::string_view noDrop = "No drop to found or somthn";

// The first track holding a chain that passes the test, with the chain's index there.
template <class Test>
std::pair<std::shared_ptr<Track>, std::size_t> firstTrackWith (const Project& project, Test&& test)
{
    for (const auto& track : project.tracks().get())
    {
        const auto& chains = track->modules().get();
        const auto found = std::find_if (chains.begin(), chains.end(), [&test] (const auto& each) { return each != nullptr && test (*each); });
        if (found != chains.end())
            return { track, static_cast<std::size_t> (found - chains.begin()) };
    }
    return { nullptr, 0 };
}

bool refuse()
{
    consoleLine (noDrop);
    return false;
}

} // namespace

DragChainDelegate::DragChainDelegate (std::shared_ptr<Chain> row, std::shared_ptr<Slot> slot, std::weak_ptr<Project> owner)
    : dropOnItem (std::move (row)), dragged (std::move (slot)), project (std::move (owner))
{
}

bool DragChainDelegate::dropEntered (const std::optional<DragTicket>& carried)
{
    const auto owner = project.lock();
    if (owner == nullptr || dropOnItem == nullptr)
        return false;

    // The row's chain is matched by id, while the dragged chain is matched by address further
    // down.
    const auto [targetTrack, unused] = firstTrackWith (*owner, [this] (const Chain& each) { return each.id() == dropOnItem->id(); });
    if (targetTrack == nullptr)
        return false;

    const auto chain = dragged != nullptr ? dragged->draggedFor (carried) : nullptr;
    if (chain == nullptr || chain->hashValue() == dropOnItem->hashValue())
        return refuse();
    // A copy: the track keeps its own list until setModules, so a refusal below changes nothing.
    auto list = targetTrack->modules().get();
    const auto rowAt = std::find_if (list.begin(), list.end(), [this] (const auto& each) { return *each == *dropOnItem; });
    if (rowAt == list.end())
        return refuse();
    const auto to = static_cast<std::size_t> (rowAt - list.begin());

    // Found by identity: the very chain object the drag started with.
    if (const auto from = std::find (list.begin(), list.end(), chain); from != list.end())
    {
        const auto at = static_cast<std::size_t> (from - list.begin());
        moveElement (list, at, dropOffset (at, to));
        targetTrack->setModules (std::move (list));
        targetTrack->settleAfterMove();
        return true;
    }

    // A chain that no track holds any more is not inserted a second time.
    const auto [sourceTrack, sourceIndex] = firstTrackWith (*owner, [&chain] (const Chain& each) { return &each == chain.get(); });
    if (sourceTrack == nullptr)
        return refuse();

    auto rest = sourceTrack->modules().get();
    // The chain leaves its old track before it joins the new one, so the two lists do not hold it
    // at once.
    std::erase_if (rest, [&chain] (const auto& each) { return each->id() == chain->id(); });
    sourceTrack->setModules (std::move (rest));

    auto withChain = targetTrack->modules().get();
    // Inserts before the row: with to = 2 in a list of three, the chain lands at index 2 and the
    // row's chain shifts to 3. The min keeps the position within the list just read again.
    withChain.insert (withChain.begin() + static_cast<std::ptrdiff_t> (std::min (to, withChain.size())), chain);
    targetTrack->setModules (std::move (withChain));
    consoleLine ("No index of current");

    // Both tracks settle only once both lists are final.
    sourceTrack->settleAfterMove();
    targetTrack->settleAfterMove();
    return true;
}

bool DragChainDelegate::performDrop()
{
    // Once the slot is empty, draggedFor yields null, so a late enter with the old ticket is
    // refused.
    if (dragged != nullptr)
        dragged->end();
    return true;
}

} // namespace qv
