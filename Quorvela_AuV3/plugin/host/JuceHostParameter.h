#pragma once

#include "platform/audiounit/AUParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qv {

// One host parameter as JUCE's plug-in wrappers present it to the host: a normalised view of
// the unit's parameter. Values from the host may arrive on any thread, the audio thread too:
// they go straight to the kernel, and the visual side hears of them on the message thread.
class JuceHostParameter final : public juce::RangedAudioParameter
{
public:
    explicit JuceHostParameter (std::shared_ptr<AUParameter> unitParameter);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getLabel() const override { return "%"; }
    bool isAutomatable() const override { return true; }
    // The parameter's own range, so hosts that show plain values show 0 to 100.
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    // Sends a change made on the visual side to the host as part of a gesture. Message thread.
    void sendToHost (AUValue value, AUParameterAutomationEventType eventType);

    AUParameterAddress address() const noexcept { return parameter->address(); }

private:
    float normalised (AUValue value) const noexcept;
    AUValue denormalised (float value) const noexcept;

    std::shared_ptr<AUParameter> parameter;
    juce::NormalisableRange<float> range;
    float normalisedDefault;
};

} // namespace qv
