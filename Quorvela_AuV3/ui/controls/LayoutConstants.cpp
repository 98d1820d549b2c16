/*
 * Builds the rounded outlines shared by the controls. The named shapes only choose a radius and
 * pass through roundedRectangle, which repeats it for four corners; unevenRoundedRectangle does
 * the geometry for them all.
 */
#include "ui/controls/LayoutConstants.h"

#include <algorithm>

namespace qv::layout {

juce::Path roundedRectangle (juce::Rectangle<float> bounds, float radius)
{
    return unevenRoundedRectangle (bounds, { radius, radius, radius, radius });
}

juce::Path largeRoundedShape (juce::Rectangle<float> bounds)
{
    return roundedRectangle (bounds, static_cast<float> (largeCornerRadius));
}

juce::Path insetRoundedShape (juce::Rectangle<float> bounds)
{
    // The radius is 8 - 2 = 6; the bounds are used as given, so a caller wanting an inset shape
    // passes bounds already reduced.
    return roundedRectangle (bounds, static_cast<float> (largeCornerRadius - 2.0));
}

juce::Path smallRoundedShape (juce::Rectangle<float> bounds)
{
    return roundedRectangle (bounds, static_cast<float> (smallCornerRadius));
}

juce::Path unevenRoundedRectangle (juce::Rectangle<float> bounds, CornerRadii radii)
{
    juce::Path path;
    // Returning here also keeps the limit below from going negative, which std::clamp does not
    // allow.
    if (bounds.isEmpty())
        return path;

    // For 20 x 10 bounds the limit is 5, so a radius of 8 becomes 5.
    const auto limit = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto clampRadius = [limit] (float r) { return std::clamp (r, 0.0f, limit); };
    const auto tl = clampRadius (radii.topLeft);
    const auto tr = clampRadius (radii.topRight);
    const auto br = clampRadius (radii.bottomRight);
    const auto bl = clampRadius (radii.bottomLeft);

    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto r = bounds.getRight();
    const auto b = bounds.getBottom();
    // A cubic with handles 0.55 of the radius along each edge follows a quarter circle closely.
    constexpr float k = 0.5523f;

    // The outline runs clockwise from the end of the top left corner, each edge stopping one
    // radius short of the next corner.
    path.startNewSubPath (x + tl, y);
    path.lineTo (r - tr, y);
    path.cubicTo (r - tr + tr * k, y, r, y + tr - tr * k, r, y + tr);
    path.lineTo (r, b - br);
    path.cubicTo (r, b - br + br * k, r - br + br * k, b, r - br, b);
    path.lineTo (x + bl, b);
    path.cubicTo (x + bl - bl * k, b, x, b - bl + bl * k, x, b - bl);
    path.lineTo (x, y + tl);
    path.cubicTo (x, y + tl - tl * k, x + tl - tl * k, y, x + tl, y);
    path.closeSubPath();
    return path;
}

} // namespace qv::layout
