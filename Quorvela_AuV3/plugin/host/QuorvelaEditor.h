#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qv {

class QuorvelaAudioProcessor;
class QuorvelaRootView;

// The plug-in window. A view onto its instance: closing it changes nothing in the instance (the
// project, the renderer, external screens and automation go on). Message thread.
class QuorvelaEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuorvelaEditor (QuorvelaAudioProcessor& processor);
    ~QuorvelaEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QuorvelaRootView& rootView() noexcept { return *root; }

private:
    std::unique_ptr<QuorvelaRootView> root;
};

} // namespace qv
