#pragma once

#include "project/Track.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace qv {

// The value bar itself, a pure drawing of its look: an outlined black bar, the fill from the
// leading edge with a gradient, and the upper-cased label over it. 24 high when small, 32
// otherwise. Redraws only when the look changes by its equality (small and padding take no part).
// Message thread.
class StaticSliderView : public juce::Component
{
public:
    struct Look
    {
        float value = 0.0f;
        std::string text;
        bool active = true;
        bool textPadding = false;
        bool small = false;
        std::optional<TrackColor> overrideColor;

        // Equal when value, text, active and colour are equal.
        bool operator== (const Look& other) const noexcept
        {
            return value == other.value && text == other.text && active == other.active
                && overrideColor == other.overrideColor;
        }
    };

    static constexpr int smallHeight = 24;
    static constexpr int regularHeight = 32;

    // The bar's fixed height: 24 when small, 32 otherwise.
    static int heightFor (bool small) noexcept;
    // How far the fill stands in from the outline on every side: 3 when small, 1 otherwise.
    static float fillInset (bool small) noexcept;
    // The bar inside offered bounds: their full width at the bar's height, centred vertically.
    static juce::Rectangle<float> barBounds (juce::Rectangle<float> bounds, bool small) noexcept;
    // Where the label is centred: the bar less a margin of 8 each side with text padding on a
    // regular bar, 2 otherwise.
    static juce::Rectangle<float> labelBounds (juce::Rectangle<float> bounds, const Look& look) noexcept;

    StaticSliderView();
    explicit StaticSliderView (Look look);

    // Takes the new look; repaints only when it differs from the last by the equality above.
    // Returns whether it repainted.
    bool setLook (Look newLook);
    const Look& look() const noexcept { return current; }

    // The bar colour of a look: accent or track colour when active, grey at half opacity or the
    // track colour darkened by 0.6 otherwise.
    static juce::Colour barColour (const Look& look) noexcept;

    // Draws a look into the bounds, for the controls that draw the bar themselves.
    static void draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Look& look);

    // How many times a new look asked for a redraw since construction.
    int redrawCount() const noexcept { return redraws; }

    void paint (juce::Graphics& g) override;

private:
    Look current;
    int redraws = 0;
};

} // namespace qv
