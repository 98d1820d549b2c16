#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The backdrop of gradient-style cards: black, with a band at most 60 high along the bottom
// that runs from the card grey into the accent colour, at 0.6 over the black. Message thread.
class QuorvelaBackgroundView : public juce::Component
{
public:
    static constexpr float maxBandHeight = 60.0f;

    QuorvelaBackgroundView();

    // Paints the backdrop into the bounds (the gradient cards fill their inner area with it).
    static void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds);

    void paint (juce::Graphics& g) override;
};

} // namespace qv
