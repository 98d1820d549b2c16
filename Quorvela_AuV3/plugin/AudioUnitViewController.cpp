/*
 * Wires one plug-in instance together: unit, parameter tree, model and audio receivers.
 * createAudioUnit() installs the tree and callbacks, then posts the model building to the main
 * queue, and viewDidLoad() can trigger the same building. Afterwards deliverHostChanges() drives
 * parameter announcements and the audio hand-over, which reaches the recorder and analyser through
 * didReceiveAudioBufferData(). modelMutex guards the model and the recorder link.
 */
#include "plugin/AudioUnitViewController.h"

#include "plugin/ParameterSpecs.h"

namespace qv {

AudioUnitViewController::AudioUnitViewController (MainQueue& mainQueue)
    : queue (mainQueue)
{
}

std::shared_ptr<Quorvela_AuV3AudioUnit> AudioUnitViewController::createAudioUnit (const AudioComponentDescription& description)
{
    auto created = std::make_shared<Quorvela_AuV3AudioUnit> (description);
    unit = created;

    created->setupParameterTree (std::make_shared<AUParameterTree> (buildParameterNodes (quorvelaParameterTreeSpec().children)));
    // weak_from_this() yields an empty pointer unless a shared_ptr already owns this controller,
    // so it must be created through one before this call.
    created->setBufferDelegate (weak_from_this());

    // A restored state or preset changes every value at once: make each parameter announce its
    // value to all observers, so the observable wrappers and the tracks pick it up.
    created->setAllParameterValuesObserver ([weakSelf = weak_from_this()]
    {
        if (const auto self = weakSelf.lock())
            self->reannounceAllParameters();
    });

    queue.post ([weakSelf = weak_from_this()]
    {
        if (const auto self = weakSelf.lock())
            self->buildModelAndRootView();
    });
    return created;
}

void AudioUnitViewController::reannounceAllParameters()
{
    if (unit == nullptr || unit->parameterTree() == nullptr)
        return;
    // Writing each value back unchanged is what triggers the announcement.
    for (auto* parameter : unit->parameterTree()->parameters())
        parameter->setValue (parameter->value());
}

void AudioUnitViewController::viewDidLoad()
{
    buildModelAndRootView();
}

void AudioUnitViewController::buildModelAndRootView()
{
    if (unit == nullptr || unit->parameterTree() == nullptr)
        return;

    // Each run makes a fresh model whose analyser link is empty until setDspProcessor() is called
    // on it. It is built before the lock is taken, so audio delivery waits only for the pointer
    // swap.
    auto newModel = std::make_shared<AudioUnitModel> (ObservableAUParameterGroup::create (unit->sharedParameterTree(), queue));
    {
        const std::lock_guard lock (modelMutex);
        model = newModel;
    }
    configureRootView (std::move (newModel));
}

void AudioUnitViewController::configureRootView (std::shared_ptr<AudioUnitModel> newModel)
{
    // The views subscribed here drop the root view they showed and build one around the new model.
    rootModel.set (std::move (newModel));
}

std::shared_ptr<AudioUnitModel> AudioUnitViewController::audioUnitModel() const
{
    const std::lock_guard lock (modelMutex);
    return model;
}

void AudioUnitViewController::setRecordingReceiver (std::weak_ptr<HostAudioReceiver> receiver)
{
    const std::lock_guard lock (modelMutex);
    recordingReceiver = std::move (receiver);
}

void AudioUnitViewController::didReceiveAudioBufferData (std::span<const std::byte> data)
{
    if (unit == nullptr)
        return;
    const auto sampleRate = static_cast<float> (unit->sampleRate());

    std::shared_ptr<HostAudioReceiver> recorder;
    {
        const std::lock_guard lock (modelMutex);
        // Promoted to a strong pointer under the lock but called after it is released, so a slow
        // recorder does not hold up users of the model.
        recorder = recordingReceiver.lock();
    }
    if (recorder != nullptr)
        recorder->receiveHostAudio (data, sampleRate);

    // This shared pointer keeps the model alive even if a rebuild replaces it meanwhile.
    const auto currentModel = audioUnitModel();
    if (currentModel == nullptr)
        return;
    // Audio that arrives before the analyser is linked is dropped.
    if (const auto processor = currentModel->dspProcessor())
        processor->receiveHostAudio (data, sampleRate);
}

void AudioUnitViewController::deliverHostChanges()
{
    if (unit == nullptr)
        return;
    // Parameter changes go out before the audio, so their observers have been told by the time the
    // receivers get the samples.
    if (auto* tree = unit->parameterTree())
        tree->deliverHostChanges();
    unit->deliverHostAudio();
}

} // namespace qv
