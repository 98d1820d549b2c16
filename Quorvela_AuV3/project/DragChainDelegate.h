#pragma once

#include "project/DragSlot.h"
#include "project/DragTransfer.h"

#include <memory>
#include <optional>

namespace qv {

class Chain;
class Project;

// The drop target of a chain drag over a row of a track's chain list. On entering, a chain of
// the same track moves to the row's place; a chain of another track leaves that track and is
// inserted at the row's place. The drag must be the slot's own and its chain must still be in a
// track of the project; afterwards each track it touched settles its selections and active chain.
// A value made for each row when it is built; main thread.
class DragChainDelegate
{
public:
    using Slot = DragSlot<Chain>;

    DragChainDelegate (std::shared_ptr<Chain> dropOnItem, std::shared_ptr<Slot> dragged, std::weak_ptr<Project> project);

    // The entered call. False when nothing moved: no track holds the row's chain (silently), or,
    // printing "No drop to found or somthn", the drag is not the slot's own, its chain is gone
    // or is the row's, or no track holds the dragged chain. A chain brought in from another
    // track prints "No index of current".
    bool dropEntered (const std::optional<DragTicket>& carried);

    // Releasing the button over the row: the slot is emptied and success reported.
    bool performDrop();

private:
    std::shared_ptr<Chain> dropOnItem;
    std::shared_ptr<Slot> dragged;
    std::weak_ptr<Project> project;
};

} // namespace qv
