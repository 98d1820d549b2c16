#pragma once

#include "platform/coding/Uuid.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Chain;
class VideoEffect;

// What a drag of the editor moves.
enum class DragKind
{
    chainItem,
    chain
};

// What a drag carries besides the object's record: the kind and id of the dragged object and the
// drag's own session, which only the slot that started it knows. A plain value.
struct DragTicket
{
    DragKind kind = DragKind::chainItem;
    Uuid id;
    Uuid session;

    bool operator== (const DragTicket&) const = default;
};

// The text a drag hands the toolkit, as JSON: {"kind": "chain_item" or "chain", "id", "session",
// "record": the object's own record}.
std::string dragTransferText (const DragTicket& ticket, const VideoEffect& item);
std::string dragTransferText (const DragTicket& ticket, const Chain& chain);

// The ticket of a drag's text; none for any other text (from outside the program, damaged, too
// large or too deep). Never throws.
std::optional<DragTicket> readDragTicket (std::string_view text) noexcept;

} // namespace qv
