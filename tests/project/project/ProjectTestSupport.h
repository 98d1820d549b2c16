#pragma once

#include "plugin/PluginTestSupport.h"
#include "support/ManualClockQueue.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "plugin/AudioUnitModel.h"
#include "project/Chain.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/ProjectAppState.h"
#include "project/Track.h"
#include "render/chain/VideoEffect.h"
#include "render/mix/ISFMixer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "values/BoolValue.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// Counts the "PingMIDIUpdate" notifications of one plug-in instance's centre.
struct PingCounter
{
    std::shared_ptr<NotificationCenter> centre = std::make_shared<NotificationCenter>();
    int count = 0;
    NotificationCenter::Token token = centre->addObserver (notifications::pingMIDIUpdate,
                                                           [this] (const std::any&) { ++count; });
};

// A UI state that records what the project asks of it.
class RecordingAppState final : public ProjectAppState
{
public:
    void setCurrentTrack (std::shared_ptr<Track> track) override
    {
        currentTrack = std::move (track);
        ++currentTrackAssignments;
    }

    void closeRightPane() override { ++paneClosings; }

    std::shared_ptr<const PreviewedEffect> previewedFX() const override { return previewed; }

    std::shared_ptr<Track> currentTrack;
    int currentTrackAssignments = 0;
    int paneClosings = 0;
    std::shared_ptr<const PreviewedEffect> previewed;
};

// The plug-in's host parameter tree with its observable mirror on a private main queue, and the
// automation events that reach the host.
struct HostTree
{
    struct Event
    {
        std::string identifier;
        AUValue value;
        AUParameterAutomationEventType type;

        bool operator== (const Event&) const = default;
    };

    HostTree()
    {
        unit->parameterTree()->setHostAutomationSink ([this] (const AUParameter& parameter, AUValue value,
                                                              AUParameterAutomationEventType type)
        {
            events.push_back ({ parameter.identifier(), value, type });
        });
    }

    MainQueue queue;
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit = testing::makeAllocatedUnit();
    std::shared_ptr<AudioUnitModel> model = std::make_shared<AudioUnitModel> (
        ObservableAUParameterGroup::create (unit->sharedParameterTree(), queue));
    std::vector<Event> events;
};

using testing::ManualClockQueue;

// A track of one empty chain, ready as the factories make it.
inline std::shared_ptr<Track> plainTrack (const std::string& name = "Track")
{
    auto track = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    track->setName (name);
    return track;
}

inline std::vector<std::shared_ptr<Track>> plainTracks (int count)
{
    std::vector<std::shared_ptr<Track>> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back (plainTrack ("T" + std::to_string (i + 1)));
    return tracks;
}

// An item over one of the shipped shaders.
inline std::shared_ptr<VideoEffect> shaderItem (const std::string& shader = "Transform")
{
    return std::make_shared<VideoEffect> (ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> (shader)));
}

inline std::vector<std::string> namesOf (const Project::TrackList& tracks)
{
    std::vector<std::string> names;
    for (const auto& track : tracks)
        names.push_back (track->name().get());
    return names;
}

} // namespace qv::test
