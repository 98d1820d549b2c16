#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qv {

class QuorvelaAudioProcessor;
class QuorvelaRootView;

// The plug-in window. A view onto its instance: closing it changes nothing in the instance (the
// project, the renderer, external screens and automation go on). Its content, and with it the
// instance, comes up when the editor is first placed in a window: a host or build step that only
// makes an editor to ask its size leaves the instance (and the user's files) alone. Message thread.
class QuorvelaEditor final : public juce::AudioProcessorEditor
{
public:
    explicit QuorvelaEditor (QuorvelaAudioProcessor& processor);
    ~QuorvelaEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The content, made now when the editor has not been placed yet.
    QuorvelaRootView& rootView();

private:
    void makeRootView();

    QuorvelaAudioProcessor& owner;
    std::unique_ptr<QuorvelaRootView> root;
};

} // namespace qv
