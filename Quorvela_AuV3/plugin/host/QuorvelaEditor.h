#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "platform/dispatch/Signal.h"

namespace qv {

class QuorvelaAudioProcessor;

// The plug-in window. A view onto its instance: closing it changes nothing in the instance.
// Message thread.
class QuorvelaEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuorvelaEditor (QuorvelaAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    Subscription modelSubscription;
};

} // namespace qv
