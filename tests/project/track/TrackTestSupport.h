#pragma once

#include "support/RenderQueue.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "project/Chain.h"
#include "project/Track.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A chain without items under the given name.
inline std::shared_ptr<Chain> chainNamed (const std::string& name)
{
    auto chain = std::make_shared<Chain> (Chain::EffectList {});
    chain->setName (name);
    return chain;
}

// Chains named "A", "B", ... in order.
inline Track::ChainList chains (int count)
{
    Track::ChainList list;
    for (int i = 0; i < count; ++i)
        list.push_back (chainNamed (std::string (1, static_cast<char> ('A' + i))));
    return list;
}

// A made track whose setup has run through both queues.
inline std::shared_ptr<Track> settledTrack (Track::ChainList modules, bool blackOut = false)
{
    auto track = Track::make (std::move (modules), blackOut);
    settle();
    return track;
}

// Counts the "PingMIDIUpdate" notifications a track posts to its own centre.
struct PingCounter
{
    explicit PingCounter (Track& track)
    {
        track.attachNotifications (centre);
    }

    // What has been posted once both queues have run.
    int settledCount()
    {
        settle();
        return count;
    }

    std::shared_ptr<NotificationCenter> centre = std::make_shared<NotificationCenter>();
    int count = 0;
    NotificationCenter::Token token = centre->addObserver (notifications::pingMIDIUpdate, [this] (const std::any&) { ++count; });
};

// The chain's position in the track's list, or -1.
inline int positionOf (const Track& track, const std::shared_ptr<Chain>& chain)
{
    const auto& list = track.modules().get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == chain)
            return static_cast<int> (i);
    return -1;
}

} // namespace qv::test
