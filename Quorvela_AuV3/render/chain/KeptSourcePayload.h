#pragma once

#include "platform/coding/Json.h"
#include "platform/coding/Uuid.h"
#include "render/chain/RendererKind.h"

#include <cstddef>
#include <string>

namespace qv {

// The payload of a source kind that has no renderer: the record exactly as it was read, written
// back unchanged, so a file that holds such a source loses nothing. It renders nothing. Its
// identity is the record's "id" when that is a UUID, a new one otherwise. Immutable once made;
// read from any thread. Held by std::shared_ptr.
class KeptSourcePayload
{
public:
    KeptSourcePayload (RendererKind kind, Json record);

    RendererKind kind() const noexcept { return sourceKind; }
    const Json& record() const noexcept { return payload; }
    const Uuid& id() const noexcept { return identity; }

    // The display name of the source kind, with the record's name or text where the kind shows it.
    std::string name() const;

    // The identity; for an image also its address; for camera and Syphon the object itself.
    std::size_t hashValue() const noexcept;
    // Whether the parts hashValue feeds agree.
    bool sameIdentity (const KeptSourcePayload& other) const noexcept;

private:
    RendererKind sourceKind;
    Json payload;
    Uuid identity;
};

} // namespace qv
