#pragma once

#include "ui/controls/Theme.h"
#include "values/ParameterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qv {

// The rotary knob drawing: a faint 270-degree ring, the part of it up to the value in the colour
// of the value's source, and a white pointer turned by value x 270 degrees; the whole turned
// clockwise by the rotation offset (135 opens the ring at the bottom, starting at the lower left).
// The accent of its surroundings (AccentStyle) colours the arc of an unmapped value.
// Draws only and takes no mouse input. Redraws only when the look changes by its equality.
// Message thread.
class KnobStaticView : public juce::Component
{
public:
    struct Look
    {
        // The normalised value: 0 is the start of the ring, 1 its end. Drawn without clamping.
        float value = 0.0f;
        float min = 0.0f;
        float max = 1.0f;
        // Tints the arc; none for an unmapped value (the accent colour).
        std::optional<ParameterSource> source;
        bool isTreshold = false;
        // Clockwise, in degrees.
        float rotationOffset = 135.0f;

        // Equal when value, min, max (as floats: NaN never equals), isTreshold and source are
        // equal; the rotation takes no part.
        bool operator== (const Look& other) const noexcept
        {
            return value == other.value && min == other.min && max == other.max && isTreshold == other.isTreshold
                && source == other.source;
        }
    };

    // The knob's square, and its stroke width and padding.
    static constexpr float knobSize = 28.0f;
    static constexpr float strokeWidth = 3.0f;
    static constexpr float padding = 3.0f;
    // The square with its padding: the size the knob asks for.
    static constexpr int paddedSize = 34;
    // The sweep of the ring in degrees.
    static constexpr float sweepDegrees = 270.0f;

    KnobStaticView();
    explicit KnobStaticView (Look look);

    // Returns whether it repainted.
    bool setLook (Look newLook);
    const Look& look() const noexcept { return current; }
    int redrawCount() const noexcept { return redraws; }

    // The angle of the pointer, clockwise from 12 o'clock in radians: the ring starts at 3 o'clock
    // turned by the offset, and the pointer runs value x 270 degrees on from there.
    static float pointerAngle (const Look& look) noexcept;
    // Draws the knob centred in the bounds, at most 28 across; the accent colours the arc of a value
    // whose source takes the accent.
    static void draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Look& look, juce::Colour accent = Theme::accent());

    void paint (juce::Graphics& g) override;

private:
    Look current;
    int redraws = 0;
};

} // namespace qv
