#pragma once

#include "platform/coding/Uuid.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

namespace qv {

class Chain;
class Track;
class VideoSelectValue;

// Where an added item goes: into a chain, into a track's post or pre effects, into a video
// layer's clip list (the media go into the list, nothing into the project), as a new chain of a
// track, or as a new track. A value; its payloads keep their own thread rules. Main thread.
struct AddTarget
{
    struct Add { std::shared_ptr<Chain> chain; };
    struct AddPost { std::shared_ptr<Track> track; };
    struct AddPre { std::shared_ptr<Track> track; };
    // A video layer's clip list, with the list's id, and the chain that holds the layer.
    struct VideoSource
    {
        std::shared_ptr<VideoSelectValue> source;
        Uuid sourceId;
        std::shared_ptr<Chain> chain;
    };
    struct NewChain { std::shared_ptr<Track> track; };
    struct NewTrack {};

    std::variant<Add, AddPost, AddPre, VideoSource, NewChain, NewTrack> target;

    // The id of the chain or track the target names; none for a new track.
    std::optional<Uuid> targetId() const;

    // Same case and an equal chain (id, items and name), a track of the same id, or a clip list of
    // the same id in an equal chain; new-track targets are always equal.
    bool operator== (const AddTarget& other) const;
    // The case number (0 to 5) with the chain's hash, the track's id, or the clip list's id and
    // the chain's hash.
    std::size_t hashValue() const;
};

} // namespace qv
