#pragma once

#include "ui/controls/Binding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// A 32-point bar showing an envelope follower's input level against its threshold: the grey
// level, the yellow part above the threshold and the accent handle at the threshold. A press or
// drag puts the threshold under the pointer (x / width, clamped to 0..1). The owner hands it each
// new input level. Message thread.
class TresholdSliderView : public juce::Component
{
public:
    static constexpr int height = 32;
    static constexpr float cornerRadius = 4.0f;
    static constexpr float handleRadius = 6.0f;
    static constexpr float handleWidth = 8.0f;
    static constexpr float levelShift = 2.0f;

    // Where the three bars lie for a width, a threshold and an input level.
    struct Geometry
    {
        juce::Rectangle<float> level;
        juce::Rectangle<float> aboveTreshold;
        juce::Rectangle<float> handle;
    };
    static Geometry geometry (float width, float treshold, float inputValue) noexcept;

    // What the bar shows; two bars look alike when these are equal.
    struct Look
    {
        float treshold = 0.0f;
        float inputValue = 0.0f;
        bool operator== (const Look&) const = default;
    };

    explicit TresholdSliderView (Binding<float> treshold, float inputValue = 0.0f);

    // Repaints only when the threshold or the level differs from what is drawn.
    void setInputValue (float newInputValue);
    // Reads the threshold again; gives whether the bar repainted.
    bool refresh();
    Look look() const noexcept { return shown; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    void setFromPointer (float x);

    Binding<float> treshold;
    float input;
    Look shown;
};

} // namespace qv
