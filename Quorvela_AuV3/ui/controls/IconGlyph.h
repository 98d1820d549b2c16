#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qv {

// One icon in the making, built from filled shapes, stroked lines and cut-outs. Every piece is
// flattened to polygons and given a known winding direction (ink one way, cut-outs the other), so
// that the pieces add up under the non-zero rule: overlapping ink stays ink, and a cut-out laid
// over a single layer of ink leaves a hole. A plain value; any thread.
class IconGlyph
{
public:
    // How closely curves are followed when they become polygons, in the units of the shapes.
    static constexpr float flatness = 0.0008f;

    // Adds each closed sub-path of the shape as ink.
    IconGlyph& fill (const juce::Path& shape);

    // Adds the line (one open or closed sub-path) drawn at the width with round ends and joins.
    IconGlyph& stroke (const juce::Path& line, float width);

    // Removes each closed sub-path of the shape from the single layer of ink under it.
    IconGlyph& cut (const juce::Path& shape);

    // Removes the band the line (one sub-path) would draw at the width from the ink under it.
    IconGlyph& cutStroke (const juce::Path& line, float width);

    // Clears everything drawn so far inside the convex shape, however many layers of ink lie
    // there.
    IconGlyph& erase (const juce::Path& convexShape);

    // Moves everything drawn so far; what is added later is not moved.
    IconGlyph& transform (const juce::AffineTransform& t);

    // The icon scaled and centred so that its longer side spans the unit box; empty when nothing
    // was drawn.
    juce::Path build() const;

private:
    using Contour = std::vector<juce::Point<float>>;

    static juce::Path stroked (const juce::Path& line, float width);
    static std::vector<Contour> contoursOf (const juce::Path& shape);
    static Contour clipTo (const Contour& subject, const Contour& clip, float orientation);
    static float signedArea (const Contour& c);

    void append (Contour contour, bool ink);
    void appendGroup (std::vector<Contour> group, bool ink);

    std::vector<Contour> contours;
};

} // namespace qv
