#include "plugin/host/QuorvelaEditor.h"

#include "plugin/host/QuorvelaAudioProcessor.h"
#include "ui/controls/Theme.h"
#include "ui/root/QuorvelaRootView.h"

namespace qv {

QuorvelaEditor::QuorvelaEditor (QuorvelaAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      root (std::make_unique<QuorvelaRootView> (processor.instance(), processor.windowManager(),
                                                [&processor] { return processor.getSampleRate(); }))
{
    addAndMakeVisible (*root);
    setResizable (true, true);
    setResizeLimits (640, 360, 3840, 2160);
    setSize (1100, 700);
}

QuorvelaEditor::~QuorvelaEditor() = default;

void QuorvelaEditor::paint (juce::Graphics& g)
{
    g.fillAll (Theme::windowBackground());
}

void QuorvelaEditor::resized()
{
    root->setBounds (getLocalBounds());
}

} // namespace qv
