#include "project/AddTarget.h"

#include "platform/Hashing.h"
#include "platform/Overloaded.h"
#include "project/Chain.h"
#include "project/Track.h"

namespace qv {

namespace {

// The number of each case as the targets are numbered when hashed: their order.
constexpr std::size_t caseNumber (const AddTarget& target) noexcept
{
    return target.target.index();
}

bool sameChain (const std::shared_ptr<Chain>& a, const std::shared_ptr<Chain>& b)
{
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && *a == *b;
}

bool sameTrack (const std::shared_ptr<Track>& a, const std::shared_ptr<Track>& b)
{
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && a->id() == b->id();
}

} // namespace

std::optional<Uuid> AddTarget::targetId() const
{
    return std::visit (Overloaded {
        [] (const Add& add) -> std::optional<Uuid>
        {
            return add.chain != nullptr ? std::optional (add.chain->id()) : std::nullopt;
        },
        [] (const VideoSource& list) -> std::optional<Uuid>
        {
            return list.chain != nullptr ? std::optional (list.chain->id()) : std::nullopt;
        },
        [] (const NewTrack&) -> std::optional<Uuid> { return std::nullopt; },
        [] (const auto& onTrack) -> std::optional<Uuid>
        {
            return onTrack.track != nullptr ? std::optional (onTrack.track->id()) : std::nullopt;
        },
    }, target);
}

bool AddTarget::operator== (const AddTarget& other) const
{
    if (target.index() != other.target.index())
        return false;

    return std::visit (Overloaded {
        [&] (const Add& add) { return sameChain (add.chain, std::get<Add> (other.target).chain); },
        [&] (const AddPost& post) { return sameTrack (post.track, std::get<AddPost> (other.target).track); },
        [&] (const AddPre& pre) { return sameTrack (pre.track, std::get<AddPre> (other.target).track); },
        [&] (const VideoSource& list)
        {
            const auto& otherList = std::get<VideoSource> (other.target);
            return list.sourceId == otherList.sourceId && sameChain (list.chain, otherList.chain);
        },
        [&] (const NewChain& chain) { return sameTrack (chain.track, std::get<NewChain> (other.target).track); },
        [] (const NewTrack&) { return true; },
    }, target);
}

std::size_t AddTarget::hashValue() const
{
    const std::size_t seed = combineHashOf (0, caseNumber (*this));
    return std::visit (Overloaded {
        [seed] (const Add& add)
        {
            return add.chain != nullptr ? combineHash (seed, add.chain->hashValue()) : seed;
        },
        [seed] (const VideoSource& list)
        {
            const auto withList = combineHashOf (seed, list.sourceId);
            return list.chain != nullptr ? combineHash (withList, list.chain->hashValue()) : withList;
        },
        [seed] (const NewTrack&) { return seed; },
        [seed] (const auto& onTrack)
        {
            // Targets on a track are equal by the track's id, so the id is what they hash: two
            // track objects with one id but other contents must not hash apart.
            return onTrack.track != nullptr ? combineHashOf (seed, onTrack.track->id()) : seed;
        },
    }, target);
}

} // namespace qv
