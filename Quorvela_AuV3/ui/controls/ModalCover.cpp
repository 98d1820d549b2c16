/*
 * Takes ownership of a panel, keeps it at its own size in the middle, and paints translucent black
 * over what lies beneath.
 */
#include "ui/controls/ModalCover.h"

namespace qv {

ModalCover::ModalCover (std::unique_ptr<juce::Component> panel) : shown (std::move (panel))
{
    addAndMakeVisible (*shown);
    setOpaque (false);
}

void ModalCover::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (coverOpacity));
}

void ModalCover::resized()
{
    shown->setBounds (getLocalBounds().withSizeKeepingCentre (shown->getWidth(), shown->getHeight()));
}

} // namespace qv
