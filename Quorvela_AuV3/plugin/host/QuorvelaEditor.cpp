/*
 * Builds the editor's content once, on placement in a window or the first rootView() call,
 * whichever comes first, and keeps it filling the editor.
 */
#include "plugin/host/QuorvelaEditor.h"

#include "plugin/host/QuorvelaAudioProcessor.h"
#include "ui/controls/Theme.h"
#include "ui/root/QuorvelaRootView.h"

namespace qv {

QuorvelaEditor::QuorvelaEditor (QuorvelaAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      owner (processor)
{
    setResizable (true, true);
    setResizeLimits (640, 360, 3840, 2160);
    setSize (1100, 700);
}

// Defaulted here because deleting root needs the complete QuorvelaRootView type, which the header
// only forward-declares.
QuorvelaEditor::~QuorvelaEditor() = default;

QuorvelaRootView& QuorvelaEditor::rootView()
{
    makeRootView();
    return *root;
}

void QuorvelaEditor::makeRootView()
{
    if (root != nullptr)
        return;
    root = std::make_unique<QuorvelaRootView> (owner.instance(), owner.windowManager(),
                                               [&processor = owner] { return processor.getSampleRate(); });
    addAndMakeVisible (*root);
    // The constructor's setSize ran while root was still null, so the new view gets its first
    // bounds here.
    resized();
}

void QuorvelaEditor::parentHierarchyChanged()
{
    // This callback also comes when the editor leaves its parent, which must not build the
    // content.
    if (getParentComponent() != nullptr || isOnDesktop())
        makeRootView();
}

void QuorvelaEditor::paint (juce::Graphics& g)
{
    g.fillAll (Theme::windowBackground());
}

void QuorvelaEditor::resized()
{
    if (root != nullptr)
        root->setBounds (getLocalBounds());
}

} // namespace qv
