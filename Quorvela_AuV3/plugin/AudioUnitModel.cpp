/*
 * Looks up host parameters by identifier in the observable tree and gathers them into per-track
 * lists. Each list is built from a prefix and the track number, and hostTrackParameters() picks
 * one by control and converts it to the interface type. The analyser link is separate from the
 * tree and guarded by its own mutex.
 */
#include "plugin/AudioUnitModel.h"

#include "plugin/ParameterSpecs.h"

namespace qv {

AudioUnitModel::AudioUnitModel (std::shared_ptr<ObservableAUParameterGroup> parameterTree)
    : tree (std::move (parameterTree))
{
}

std::shared_ptr<ObservableAUParameter> AudioUnitModel::globalParameter (std::string_view identifier) const
{
    return tree.get()->group (hostParameterGroupIdentifier)->parameter (identifier);
}

std::vector<std::shared_ptr<ObservableAUParameter>> AudioUnitModel::trackParameters (std::string_view prefix) const
{
    std::vector<std::shared_ptr<ObservableAUParameter>> parameters;
    // Track numbers start at 1, so the prefix "fader_" gives "fader_1" up to "fader_8", and an
    // index into the result is the track number minus one.
    for (int track = 1; track <= 8; ++track)
        parameters.push_back (globalParameter (std::string (prefix) + std::to_string (track)));
    return parameters;
}

std::vector<std::shared_ptr<ObservableAUParameter>> AudioUnitModel::faderParameters() const { return trackParameters ("fader_"); }
std::vector<std::shared_ptr<ObservableAUParameter>> AudioUnitModel::mod1Parameters() const { return trackParameters ("mod1_"); }
std::vector<std::shared_ptr<ObservableAUParameter>> AudioUnitModel::mod2Parameters() const { return trackParameters ("mod2_"); }
std::vector<std::shared_ptr<ObservableAUParameter>> AudioUnitModel::mod3Parameters() const { return trackParameters ("mod3_"); }

std::vector<std::shared_ptr<HostParameter>> AudioUnitModel::hostTrackParameters (Control control) const
{
    const auto parameters = [&]
    {
        switch (control)
        {
            case Control::fader: return faderParameters();
            case Control::mod1: return mod1Parameters();
            case Control::mod2: return mod2Parameters();
            case Control::mod3: return mod3Parameters();
        }
        // Reached only for a value outside the four enumerators, which gives an empty list.
        return std::vector<std::shared_ptr<ObservableAUParameter>> {};
    }();
    // A vector of derived pointers does not convert to a vector of base pointers, so the elements
    // are converted one by one through the iterators.
    return { parameters.begin(), parameters.end() };
}

std::shared_ptr<HostAudioReceiver> AudioUnitModel::dspProcessor() const
{
    const std::lock_guard lock (processorMutex);
    // The caller gets a shared pointer that keeps the receiver alive while it is used, or null
    // when it is gone or was never set.
    return processor.lock();
}

void AudioUnitModel::setDspProcessor (std::weak_ptr<HostAudioReceiver> newProcessor)
{
    const std::lock_guard lock (processorMutex);
    processor = std::move (newProcessor);
}

} // namespace qv
