#pragma once

#include "platform/coding/Uuid.h"
#include "project/DragTransfer.h"

#include <memory>
#include <optional>

namespace qv {

// The dragged slot that a drag source shares with the drop targets that may receive its drag:
// the object being dragged and the ticket its drag carries; empty between drags. The object is
// held weakly, so a drop that arrives after it is gone finds nothing. Main thread.
template <class T>
class DragSlot
{
public:
    explicit DragSlot (DragKind slotKind) : kind (slotKind) {}

    // A drag of the object starts: the ticket its drag must carry, with a session of its own.
    DragTicket begin (const std::shared_ptr<T>& object)
    {
        dragged = object;
        ticket = DragTicket { kind, object->id(), Uuid::random() };
        return *ticket;
    }

    // The drag ended, dropped or cancelled.
    void end() noexcept
    {
        dragged.reset();
        ticket.reset();
    }

    // The drag with this ticket ended; a later drag that has taken the slot meanwhile stays.
    void end (const DragTicket& finished) noexcept
    {
        if (ticket.has_value() && *ticket == finished)
            end();
    }

    // The dragged object, when the drag carries this slot's ticket and the object still exists;
    // null for any other drag (another window's, a finished one, text from outside).
    std::shared_ptr<T> draggedFor (const std::optional<DragTicket>& carried) const
    {
        if (! carried.has_value() || ! ticket.has_value() || *carried != *ticket)
            return nullptr;
        return dragged.lock();
    }

    // The object of the drag under way, null between drags.
    std::shared_ptr<T> current() const { return ticket.has_value() ? dragged.lock() : nullptr; }

private:
    DragKind kind;
    std::weak_ptr<T> dragged;
    std::optional<DragTicket> ticket;
};

} // namespace qv
