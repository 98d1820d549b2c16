/*
 * Turns a drag's ticket and the dragged object's record into JSON text, and reads the ticket back
 * out of such text. Both directions share one table of kind names, so what is written for a listed
 * kind can be recognised on return. Reading checks that a record is present but does not decode
 * it.
 */
#include "project/DragTransfer.h"

#include "platform/coding/JsonCoder.h"
#include "project/Chain.h"
#include "render/chain/VideoEffect.h"

#include <array>
#include <exception>

namespace qv {

namespace {

struct KindName
{
    DragKind kind;
    std::string_view name;
};

// A new DragKind needs a row here: without one nameOf returns empty text, which readDragTicket
// matches to no kind.
constexpr std::array<KindName, 2> kindNames { {
    { DragKind::chainItem, "chain_item" },
    { DragKind::chain, "chain" },
} };

// A drag's record is one chain or item; a chain of the deepest nesting fits well inside.
constexpr JsonLimits dragTextLimits { 16u * 1024u * 1024u, JsonLimits {}.maxDepth };

std::string_view nameOf (DragKind kind)
{
    for (const auto& each : kindNames)
        if (each.kind == kind)
            return each.name;
    return {};
}

std::string transferText (const DragTicket& ticket, Json record)
{
    Json text = Json::object();
    text["kind"] = nameOf (ticket.kind);
    text["id"] = ticket.id.toString();
    text["session"] = ticket.session.toString();
    text["record"] = std::move (record);
    return text.dump();
}

} // namespace

std::string dragTransferText (const DragTicket& ticket, const VideoEffect& item)
{
    return transferText (ticket, toJson (item));
}

std::string dragTransferText (const DragTicket& ticket, const Chain& chain)
{
    return transferText (ticket, toJson (chain));
}

std::optional<DragTicket> readDragTicket (std::string_view text) noexcept
{
    try
    {
        const Json json = parseJson (text, dragTextLimits);
        // The object check comes first because the key lookups below are meant for an object.
        if (! json.is_object() || ! json.contains ("record"))
            return std::nullopt;
        // A missing key and a value of another type both give none, so a numeric "id" rejects the
        // text without an exception.
        const auto field = [&json] (const char* key) -> std::optional<std::string> {
            const auto found = json.find (key);
            if (found == json.end() || ! found->is_string())
                return std::nullopt;
            return found->get<std::string>();
        };
        const auto kindText = field ("kind");
        const auto idText = field ("id");
        const auto sessionText = field ("session");
        if (! kindText || ! idText || ! sessionText)
            return std::nullopt;
        const auto id = Uuid::parse (*idText);
        const auto session = Uuid::parse (*sessionText);
        if (! id || ! session)
            return std::nullopt;
        for (const auto& each : kindNames)
            if (each.name == *kindText)
                return DragTicket { each.kind, *id, *session };
        return std::nullopt;
    }
    catch (const std::exception&)
    {
        // The function is noexcept, so an exception leaving it would end the program; parse
        // failures become none here.
        return std::nullopt;
    }
}

} // namespace qv
