#pragma once

#include "plugin/HostAudioReceiver.h"
#include "plugin/ObservableAUParameter.h"
#include "values/HostParameters.h"

#include <mutex>
#include <vector>

namespace qv {

// Carries the observable host parameter tree, and a weak link to the audio analyser, to the
// views, the project and the track rows; the project sees it as its host track parameters.
// Lives on the message thread; the analyser link may be read from the thread that delivers host
// audio.
class AudioUnitModel final : public HostTrackParameters
{
public:
    explicit AudioUnitModel (std::shared_ptr<ObservableAUParameterGroup> tree);

    const Published<std::shared_ptr<ObservableAUParameterGroup>>& parameterTree() const noexcept { return tree; }

    // Eight parameters each, in track order 1 to 8, looked up anew at each call.
    std::vector<std::shared_ptr<ObservableAUParameter>> faderParameters() const;
    std::vector<std::shared_ptr<ObservableAUParameter>> mod1Parameters() const;
    std::vector<std::shared_ptr<ObservableAUParameter>> mod2Parameters() const;
    std::vector<std::shared_ptr<ObservableAUParameter>> mod3Parameters() const;

    std::vector<std::shared_ptr<HostParameter>> hostTrackParameters (Control control) const override;

    // A parameter of the group "global" by identifier ("color", "speed", "master", ...).
    std::shared_ptr<ObservableAUParameter> globalParameter (std::string_view identifier) const;

    std::shared_ptr<HostAudioReceiver> dspProcessor() const;
    void setDspProcessor (std::weak_ptr<HostAudioReceiver> processor);

private:
    std::vector<std::shared_ptr<ObservableAUParameter>> trackParameters (std::string_view prefix) const;

    Published<std::shared_ptr<ObservableAUParameterGroup>> tree;
    mutable std::mutex processorMutex;
    std::weak_ptr<HostAudioReceiver> processor;
};

} // namespace qv
