#pragma once

#include "platform/coding/Uuid.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

namespace qv {

class Chain;
class Track;

// Where an added item goes: into a chain, into a track's post or pre effects, as a new chain of a
// track, or as a new track. Video clip lists of a later source kind add a case of their own. A
// value; its payloads keep their own thread rules. Main thread.
struct AddTarget
{
    struct Add { std::shared_ptr<Chain> chain; };
    struct AddPost { std::shared_ptr<Track> track; };
    struct AddPre { std::shared_ptr<Track> track; };
    struct NewChain { std::shared_ptr<Track> track; };
    struct NewTrack {};

    std::variant<Add, AddPost, AddPre, NewChain, NewTrack> target;

    // The id of the chain or track the target names; none for a new track.
    std::optional<Uuid> targetId() const;

    // Same case and an equal chain (id, items and name) or a track of the same id; new-track
    // targets are always equal.
    bool operator== (const AddTarget& other) const;
    // The case number (0 to 5 with the clip-list case as 3) with the chain's hash or the track's id.
    std::size_t hashValue() const;
};

} // namespace qv
