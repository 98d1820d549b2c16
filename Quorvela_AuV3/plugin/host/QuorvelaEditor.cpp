#include "plugin/host/QuorvelaEditor.h"

#include "plugin/host/QuorvelaAudioProcessor.h"

namespace qv {

QuorvelaEditor::QuorvelaEditor (QuorvelaAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    // The root view is rebuilt around each new audio-unit model.
    modelSubscription = processor.viewController().hostedModel().subscribe ([this] (const auto&) { repaint(); });
    setResizable (true, true);
    setResizeLimits (640, 360, 3840, 2160);
    setSize (1100, 700);
}

void QuorvelaEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff121214));
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText (JucePlugin_Name, getLocalBounds(), juce::Justification::centred);
}

} // namespace qv
