#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qv::layout {

// The corner radii, heights and handle widths the shared value controls agree on, in points.
inline constexpr double smallCornerRadius = 4.0;
inline constexpr double largeCornerRadius = 8.0;
inline constexpr double controlHeight = 32.0;
inline constexpr double rangeAdjustWidth = 48.0;
inline constexpr double handleWidth = 8.0;

// The drag handles of the threshold bar and the range handles keep a corner size of their own.
inline constexpr double handleCornerRadius = 6.0;

// Default heights of controls made without one.
inline constexpr double basicCustomSliderHeight = 16.0;
inline constexpr double customProgressViewHeight = 16.0;

// The height of every card of the editors' strips.
inline constexpr double cardHeight = 132.0;

// The shared rounded shapes, each a rounded rectangle filling the bounds.
juce::Path largeRoundedShape (juce::Rectangle<float> bounds);
juce::Path insetRoundedShape (juce::Rectangle<float> bounds);
juce::Path smallRoundedShape (juce::Rectangle<float> bounds);

// A rounded rectangle of the given corner radius.
juce::Path roundedRectangle (juce::Rectangle<float> bounds, float radius);

// Corner radii of an uneven rounded rectangle.
struct CornerRadii
{
    float topLeft = 0.0f;
    float topRight = 0.0f;
    float bottomRight = 0.0f;
    float bottomLeft = 0.0f;

    bool operator== (const CornerRadii&) const = default;
};

// A rectangle whose four corners each have their own radius; each radius is limited to half the
// shorter side, so small bounds still give a closed, convex shape.
juce::Path unevenRoundedRectangle (juce::Rectangle<float> bounds, CornerRadii radii);

} // namespace qv::layout
