#include "plugin/host/JuceHostParameter.h"

#include <algorithm>

namespace qv {

namespace {

// Set while this thread sends a visual-side change to the host: JUCE calls setValue on the
// way, and that value must not come back to the visual side as a host change.
thread_local bool sendingToHost = false;

} // namespace

JuceHostParameter::JuceHostParameter (std::shared_ptr<AUParameter> unitParameter)
    : juce::RangedAudioParameter (juce::ParameterID (unitParameter->identifier(), 1), unitParameter->displayName()),
      parameter (std::move (unitParameter)),
      range (parameter->minValue(), parameter->maxValue()),
      // Wrapped right after the tree is built, the parameter still holds its default.
      normalisedDefault (normalised (parameter->value()))
{
}

float JuceHostParameter::normalised (AUValue value) const noexcept
{
    const auto range = parameter->maxValue() - parameter->minValue();
    return range > 0.0f ? std::clamp ((value - parameter->minValue()) / range, 0.0f, 1.0f) : 0.0f;
}

AUValue JuceHostParameter::denormalised (float value) const noexcept
{
    return parameter->minValue() + std::clamp (value, 0.0f, 1.0f) * (parameter->maxValue() - parameter->minValue());
}

float JuceHostParameter::getValue() const
{
    return normalised (parameter->value());
}

void JuceHostParameter::setValue (float newValue)
{
    if (sendingToHost)
        return;
    parameter->hostSetValue (denormalised (newValue));
}

float JuceHostParameter::getDefaultValue() const
{
    return normalisedDefault;
}

juce::String JuceHostParameter::getText (float normalisedValue, int maximumLength) const
{
    const auto value = denormalised (normalisedValue);
    return juce::String (parameter->stringFromValue (&value)).substring (0, maximumLength);
}

float JuceHostParameter::getValueForText (const juce::String& text) const
{
    return normalised (text.trimCharactersAtEnd ("% ").getFloatValue());
}

void JuceHostParameter::sendToHost (AUValue value, AUParameterAutomationEventType eventType)
{
    const juce::ScopedValueSetter<bool> guard (sendingToHost, true);
    if (eventType == AUParameterAutomationEventType::touch)
        beginChangeGesture();
    setValueNotifyingHost (normalised (value));
    if (eventType == AUParameterAutomationEventType::release)
        endChangeGesture();
}

} // namespace qv
