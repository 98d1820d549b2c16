/*
 * Serves display names, hashes and comparisons for a source record straight from its JSON. Member
 * lookups are lenient, so a malformed record gives defaults instead of an error. The constructor
 * settles the identity once; hashValue and sameIdentity then split the kinds into the same three
 * groups, so a change to one switch needs the same change in the other.
 */
#include "render/chain/KeptSourcePayload.h"

#include "platform/Hashing.h"

#include <functional>
#include <optional>
#include <string_view>

namespace qv {

namespace {

std::optional<std::string> stringMember (const Json& record, std::string_view key)
{
    if (! record.is_object())
        return std::nullopt;
    const auto found = record.find (std::string (key));
    if (found == record.end() || ! found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A missing or unparsable id gives a fresh UUID that is not written into the record, so reading
// the same record twice gives two payloads that differ.
Uuid identityOf (const Json& record)
{
    if (const auto text = stringMember (record, "id"))
        if (const auto parsed = Uuid::parse (*text))
            return *parsed;
    return Uuid::random();
}

} // namespace

// The identity is read from the payload member, which is declared and initialised first; the
// record parameter has already been moved from by then.
KeptSourcePayload::KeptSourcePayload (RendererKind kind, Json record)
    : sourceKind (kind), payload (std::move (record)), identity (identityOf (payload))
{
}

std::string KeptSourcePayload::name() const
{
    switch (sourceKind)
    {
        case RendererKind::gif: return "GIF";
        case RendererKind::externalVideo: return stringMember (payload, "name").value_or ("Video");
        case RendererKind::image: return stringMember (payload, "name").value_or ("Image");
        case RendererKind::text: return "Text - " + stringMember (payload, "text").value_or ("");
        case RendererKind::mask: return "Mask";
        case RendererKind::scn3d: return "3D System";
        case RendererKind::camera: return "Camera";
        case RendererKind::syphon: return "Syphon";
        default: return std::string (nameOf (sourceKind));
    }
}

std::size_t KeptSourcePayload::hashValue() const noexcept
{
    switch (sourceKind)
    {
        case RendererKind::camera:
        case RendererKind::syphon:
            return std::hash<const void*> {} (this);
        case RendererKind::image:
        {
            // The 1 or 0 marks whether a url string is present. A url of another JSON type counts
            // as absent, here as in sameIdentity.
            auto seed = std::hash<Uuid> {} (identity);
            if (const auto url = stringMember (payload, "url"))
                return combineHashOf (combineHash (seed, 1), *url);
            return combineHash (seed, 0);
        }
        default:
            return std::hash<Uuid> {} (identity);
    }
}

bool KeptSourcePayload::sameIdentity (const KeptSourcePayload& other) const noexcept
{
    if (sourceKind != other.sourceKind)
        return false;
    switch (sourceKind)
    {
        case RendererKind::camera:
        case RendererKind::syphon:
            return this == &other;
        case RendererKind::image:
            return identity == other.identity && stringMember (payload, "url") == stringMember (other.payload, "url");
        default:
            return identity == other.identity;
    }
}

} // namespace qv
