#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/RangeHandlerView.h"
#include "ui/controls/RangeValueText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qv {

// One two-handle range bar: the "bg" background, the grey input level, the gradient from the
// lower handle to the live value, the grey outline and the accent outline of the selected range,
// the "Min" and "Max" handles beside the range's ends and the caption with the live value. The
// bar keeps room for the handles on both sides. Redraws only when one of its four numbers
// changed. Message thread.
class RangeAdjustValueView : public juce::Component
{
public:
    static constexpr int minimumBarWidth = 96;
    static constexpr int leadingRoom = 16;
    static constexpr int trailingRoom = 24;
    static constexpr float cornerRadius = 4.0f;
    static constexpr float outlineWidth = 0.8f;
    static constexpr double minOffset = -16.0;
    static constexpr double maxOffset = 8.0;

    // The four numbers the bar shows.
    struct Look
    {
        float minValue = 0.0f;
        float maxValue = 1.0f;
        float inputValue = 0.0f;
        float activeValue = 0.0f;
        bool operator== (const Look&) const = default;
    };

    // The lengths along a bar of width W, each at least 0: the lower handle's position
    // a = W x min, the range's length b = W x (max - min), the live value's length from the lower
    // handle c = W x (active - min).
    struct Geometry
    {
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
        bool operator== (const Geometry&) const = default;
    };
    static Geometry geometry (float width, const Look& look) noexcept;

    RangeAdjustValueView (Binding<float> minValue, Binding<float> maxValue, float inputValue, float activeValue,
                          std::string text, int height = 32);

    // Takes the live numbers and reads the two handles' values again; repaints and moves the
    // handles only when the look changed. Gives whether it did.
    bool update (float inputValue, float activeValue);
    const Look& look() const noexcept { return shown; }

    // The bar between the handles' room, in this component's coordinates.
    juce::Rectangle<float> barBounds() const;
    RangeHandlerView& minHandle() noexcept { return lower; }
    RangeHandlerView& maxHandle() noexcept { return upper; }
    const RangeValueText& caption() const noexcept { return valueText; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Look readLook (float inputValue, float activeValue) const;
    void placeHandles();

    Binding<float> minBinding;
    Binding<float> maxBinding;
    Look shown;
    RangeValueText valueText;
    RangeHandlerView lower;
    RangeHandlerView upper;
};

} // namespace qv
