#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "plugin/AudioBufferDataDelegate.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/Quorvela_AuV3AudioUnit.h"

#include <memory>
#include <mutex>

namespace qv {

// The first object of a plug-in instance: it creates the effect unit, installs the host
// parameter tree, receives the unit's audio for the analyser, re-announces every parameter
// after the host restores a state, and builds the audio-unit model that the root view is made
// around. Set-up and model building on the message thread; audio arrives on the thread that
// drains the unit's tap.
class AudioUnitViewController final : public AudioBufferDataDelegate,
                                      public std::enable_shared_from_this<AudioUnitViewController>
{
public:
    explicit AudioUnitViewController (MainQueue& mainQueue = MainQueue::shared());

    // Creates the unit for the description, installs its tree and becomes its buffer delegate;
    // the model follows on the main queue. Throws the unit's AUError when it refuses the description.
    std::shared_ptr<Quorvela_AuV3AudioUnit> createAudioUnit (const AudioComponentDescription& description);

    // The view was loaded: builds the model and root view when the unit already has its tree.
    void viewDidLoad();

    // Takes one render cycle's first-channel bytes on their way to the analyser.
    void didReceiveAudioBufferData (std::span<const std::byte> data) override;

    // A second destination of the tapped audio besides the analyser (the clip recorder), held
    // weakly; it receives every block, whether or not the analyser is linked yet.
    void setRecordingReceiver (std::weak_ptr<HostAudioReceiver> receiver);

    // Announces the host's parameter changes to their observers and hands the tapped audio on.
    // The host side calls it regularly on the message thread.
    void deliverHostChanges();

    std::shared_ptr<Quorvela_AuV3AudioUnit> audioUnit() const { return unit; }
    std::shared_ptr<AudioUnitModel> audioUnitModel() const;

    // The model the root view is built around: replaced, and announced, each time the root view
    // is (re)built. Message thread.
    const Published<std::shared_ptr<AudioUnitModel>>& hostedModel() const noexcept { return rootModel; }

private:
    void buildModelAndRootView();
    void configureRootView (std::shared_ptr<AudioUnitModel> model);
    void reannounceAllParameters();

    MainQueue& queue;
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit;
    mutable std::mutex modelMutex;
    std::shared_ptr<AudioUnitModel> model;
    Published<std::shared_ptr<AudioUnitModel>> rootModel;
    std::weak_ptr<HostAudioReceiver> recordingReceiver;
};

} // namespace qv
