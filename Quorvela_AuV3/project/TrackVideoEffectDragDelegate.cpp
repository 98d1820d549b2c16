/*
 * Moves a dragged effect to a new place among the shown chain's two lists and the track's two
 * locked lists. applyDrop checks the drag, has findPosition locate the item in the lists as they
 * stand now, and then runs moveWithinList or moveAcrossLists. Both edit copies taken by listAt and
 * write them back through store, so a refusal before that point leaves the track as it was.
 */
#include "project/TrackVideoEffectDragDelegate.h"

#include "platform/Console.h"
#include "project/Chain.h"
#include "project/ListMove.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr std::string_view failedDrop = "Failed Effect Drop";

using List = DragEffectPosition::List;

// The lists in the order a lookup walks them.
constexpr std::array<List, 4> lookupOrder { List::chainEffects, List::chainPostFeedback, List::trackLocked,
                                            List::trackPreLocked };

bool refuse()
{
    consoleLine (failedDrop);
    return false;
}

} // namespace

TrackVideoEffectDragDelegate::TrackVideoEffectDragDelegate (std::weak_ptr<Track> owner, std::optional<DragEffectPosition> fixed,
                                                            std::weak_ptr<VideoEffect> row, std::shared_ptr<const Slot> slot)
    : track (std::move (owner)), position (std::move (fixed)), target (std::move (row)), dragged (std::move (slot))
{
}

// Hands out a copy of the list whose pointers still lead to the shared effects. Reordering it does
// not show in the track until store writes it back.
std::optional<TrackVideoEffectDragDelegate::EffectList> TrackVideoEffectDragDelegate::listAt (const Track& owner, List list)
{
    switch (list)
    {
        case List::chainEffects:
        case List::chainPostFeedback:
        {
            const auto chain = owner.selectedChain();
            if (chain == nullptr)
                return std::nullopt;
            return list == List::chainEffects ? chain->videoEffects().get() : chain->postFeedback().get();
        }
        case List::trackLocked: return owner.lockedEffects().get();
        case List::trackPreLocked: return owner.lockedPreEffects().get();
    }
    return std::nullopt;
}

void TrackVideoEffectDragDelegate::store (Track& owner, List list, EffectList items)
{
    switch (list)
    {
        case List::chainEffects:
            if (const auto chain = owner.selectedChain())
                chain->setVideoEffects (std::move (items));
            return;
        case List::chainPostFeedback:
            if (const auto chain = owner.selectedChain())
                chain->setPostFeedback (std::move (items));
            return;
        case List::trackLocked: owner.setLockedEffects (std::move (items)); return;
        case List::trackPreLocked: owner.setLockedPreEffects (std::move (items)); return;
    }
}

std::optional<DragEffectPosition> TrackVideoEffectDragDelegate::findPosition (const VideoEffect& item) const
{
    const auto owner = track.lock();
    if (owner == nullptr)
        return std::nullopt;
    for (const auto list : lookupOrder)
    {
        const auto items = listAt (*owner, list);
        if (! items.has_value())
            continue;
        // Items are matched by address, so an equal effect elsewhere is not taken for this one. If
        // the same object sat in two lists, the first in lookupOrder would be reported.
        const auto found = std::find_if (items->begin(), items->end(), [&item] (const auto& each) { return each.get() == &item; });
        if (found != items->end())
            return DragEffectPosition::at (list, static_cast<std::size_t> (found - items->begin()));
    }
    return std::nullopt;
}

bool TrackVideoEffectDragDelegate::moveWithinList (const DragEffectPosition& from, const DragEffectPosition& to)
{
    if (from.list != to.list)
        return false;
    const auto owner = track.lock();
    if (owner == nullptr)
        return false;
    auto items = listAt (*owner, from.list);
    if (! items.has_value() || items->empty())
        return false;

    const auto count = items->size();
    const auto source = from.itemIndex (count);
    if (source >= count)
        return false;
    // The offset is capped at count, which stands for the end of the list: with 3 items, 3 is the
    // largest offset passed on.
    moveElement (*items, source, std::min (dropOffset (source, to.itemIndex (count)), count));
    store (*owner, from.list, std::move (*items));
    return true;
}

bool TrackVideoEffectDragDelegate::moveAcrossLists (const DragEffectPosition& from, const DragEffectPosition& to,
                                                    const std::shared_ptr<VideoEffect>& item)
{
    const auto owner = track.lock();
    if (owner == nullptr || item == nullptr || from.list == to.list)
        return false;
    auto sourceItems = listAt (*owner, from.list);
    auto destinationItems = listAt (*owner, to.list);
    if (! sourceItems.has_value() || ! destinationItems.has_value())
        return false;
    const auto source = from.itemIndex (sourceItems->size());
    // The index alone is not enough: if the list has changed since the position was found, another
    // item may sit there and would be erased instead.
    if (source >= sourceItems->size() || (*sourceItems)[source] != item)
        return false;

    const auto insertAt = to.insertionIndex (destinationItems->size());
    // The two lists differ, so the insertion does not shift the source index: an item at 2 is
    // still erased at 2.
    destinationItems->insert (destinationItems->begin() + static_cast<std::ptrdiff_t> (insertAt), item);
    sourceItems->erase (sourceItems->begin() + static_cast<std::ptrdiff_t> (source));
    // The destination is written first, so between the two writes the item is in both lists rather
    // than in neither.
    store (*owner, to.list, std::move (*destinationItems));
    store (*owner, from.list, std::move (*sourceItems));
    return true;
}

bool TrackVideoEffectDragDelegate::applyDrop (const std::optional<DragTicket>& carried)
{
    const auto item = dragged != nullptr ? dragged->draggedFor (carried) : nullptr;
    if (item == nullptr)
        return refuse();

    const auto row = target.lock();
    // Effects that compare equal are refused as well as the same object, so entering the row of an
    // equal effect moves nothing.
    if (row != nullptr && (row == item || *row == *item))
        return refuse();
    // A row whose item has gone is no place to drop on.
    if (row == nullptr && ! position.has_value())
        return refuse();

    // A living row wins over the fixed place. If that row is in none of the lists, the drop is
    // refused instead of falling back to the fixed place.
    const auto destination = row != nullptr ? findPosition (*row) : position;
    const auto source = findPosition (*item);
    if (! destination.has_value() || ! source.has_value())
        return refuse();

    // The track is locked before the move and held to the end, so it cannot vanish between moving
    // and settling.
    const auto owner = track.lock();
    if (owner == nullptr)
        return refuse();
    // The first call refuses different lists and the second refuses equal ones, so at most one of
    // them moves the item.
    if (! moveWithinList (*source, *destination) && ! moveAcrossLists (*source, *destination, item))
        return refuse();

    owner->settleAfterMove();
    return true;
}

} // namespace qv
