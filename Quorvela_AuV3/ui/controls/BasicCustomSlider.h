#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// The plainest slider: a light rounded track with a round accent knob, bound to a float from 0 to
// its maximum and set by pointing: a press or drag puts the value where the pointer is along the
// track. The component keeps half a knob free at each end of the track, so the knob can stand
// half over either end. Message thread.
class BasicCustomSlider : public juce::Component
{
public:
    BasicCustomSlider (Binding<float> value, float maxValue, double height = 16.0);

    // The track, in this component's coordinates; the value runs from its left to its right edge.
    juce::Rectangle<float> trackBounds() const noexcept;
    // Where the knob's centre lies now, in this component's coordinates.
    juce::Point<float> knobCentre() const;
    // The value for a pointer at x along the track (measured from its left edge), clamped.
    float valueAt (float trackX) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    void pointAt (juce::Point<float> position);

    Binding<float> value;
    float maxValue;
    float height;
    ModelObserver observer { *this };
};

} // namespace qv
