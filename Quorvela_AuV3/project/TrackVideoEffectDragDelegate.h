#pragma once

#include "project/DragEffectPosition.h"
#include "project/DragSlot.h"
#include "project/DragTransfer.h"

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class Track;
class VideoEffect;

// The drop target of a chain-item drag over one of a track's four effect lists: an item's row
// (the dragged item takes the row's place in its own list, or lands just after it in another) or
// a fixed place with no item (an empty list's end zone, a locked row's "+ Add" card). The move
// happens when the drag enters the target, so a drag across several rows rearranges the lists
// live. The drag must be the slot's own and its item must still sit in one of the track's lists;
// after a move the track settles its active chain. Holds the track and the target weakly. Made
// for each target when it is built; main thread.
class TrackVideoEffectDragDelegate
{
public:
    using Slot = DragSlot<VideoEffect>;
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

    TrackVideoEffectDragDelegate (std::weak_ptr<Track> track, std::optional<DragEffectPosition> position,
                                  std::weak_ptr<VideoEffect> target, std::shared_ptr<const Slot> dragged);

    // The entered call: moves the dragged item (within its list or across lists). False, with
    // "Failed Effect Drop" printed and nothing changed, when the drag is not the slot's own, its
    // item is gone or is this row's own, or the item or the destination cannot be found.
    bool applyDrop (const std::optional<DragTicket>& carried);

    // Where the item object sits in the track's lists, looked up in the shown chain's items, its
    // items after the feedback, the locked post- and the locked pre-effects; none when in none.
    std::optional<DragEffectPosition> findPosition (const VideoEffect& item) const;

    // Reorders one list so that the item at from takes the place named by to; false, changing
    // nothing, when the two name different lists or the list cannot be reached.
    bool moveWithinList (const DragEffectPosition& from, const DragEffectPosition& to);

    // Moves the item from its place in one list to the destination of another. False, changing
    // nothing, when either list cannot be reached or from no longer holds the item, so an item
    // is never inserted without leaving its source nor removed without arriving.
    bool moveAcrossLists (const DragEffectPosition& from, const DragEffectPosition& to,
                          const std::shared_ptr<VideoEffect>& item);

    // The list a position names as it stands now; none when it cannot be reached (a chain list
    // of a track without a shown chain, or the track is gone).
    static std::optional<EffectList> listAt (const Track& track, DragEffectPosition::List list);
    // Writes the list back: a chain list on the shown chain, a track list through the track's
    // setter (whose rule turns the list's switch on when it holds an item).
    static void store (Track& track, DragEffectPosition::List list, EffectList items);

private:
    std::weak_ptr<Track> track;
    std::optional<DragEffectPosition> position;
    std::weak_ptr<VideoEffect> target;
    std::shared_ptr<const Slot> dragged;
};

} // namespace qv
