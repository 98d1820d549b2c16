/*
 * Turns paths into polygons and collects them in one list, where the sign of a polygon's area says
 * whether it adds ink (positive) or takes it away (negative). Shapes pass through contoursOf,
 * lines through stroked first, and append or appendGroup then reverses points where the sign is
 * wrong. Calls take effect in order, since erase and transform touch only what is already listed.
 * build joins the list into one path under the non-zero rule and scales it.
 */
#include "ui/controls/IconGlyph.h"

#include <algorithm>
#include <cmath>

namespace qv {

IconGlyph& IconGlyph::fill (const juce::Path& shape)
{
    for (auto& contour : contoursOf (shape))
        append (std::move (contour), true);
    return *this;
}

IconGlyph& IconGlyph::stroke (const juce::Path& line, float width)
{
    appendGroup (contoursOf (stroked (line, width)), true);
    return *this;
}

IconGlyph& IconGlyph::cut (const juce::Path& shape)
{
    // A cut counts -1: over one layer 1 - 1 = 0 leaves a hole, over two 2 - 1 = 1 stays filled,
    // and outside the ink -1 is itself filled.
    for (auto& contour : contoursOf (shape))
        append (std::move (contour), false);
    return *this;
}

IconGlyph& IconGlyph::cutStroke (const juce::Path& line, float width)
{
    appendGroup (contoursOf (stroked (line, width)), false);
    return *this;
}

// Each contour's part inside the shape is added again turning the other way, which brings the
// winding there back to zero.
IconGlyph& IconGlyph::erase (const juce::Path& convexShape)
{
    const auto clips = contoursOf (convexShape);
    if (clips.empty())
        return *this;
    const auto& clip = clips.front();
    const auto orientation = signedArea (clip) > 0.0f ? 1.0f : -1.0f;
    // The count is taken first because the loop appends to the same list, and the new pieces must
    // not be clipped in their turn.
    const auto existing = contours.size();
    for (size_t i = 0; i < existing; ++i)
    {
        auto inside = clipTo (contours[i], clip, orientation);
        if (inside.size() < 3 || std::abs (signedArea (inside)) < 1.0e-7f)
            continue;
        std::reverse (inside.begin(), inside.end());
        contours.push_back (std::move (inside));
    }
    return *this;
}

IconGlyph& IconGlyph::transform (const juce::AffineTransform& t)
{
    // A mirroring transform swaps the sign of the contours already here, so ink added afterwards
    // would cancel against them where they overlap.
    for (auto& contour : contours)
        for (auto& p : contour)
            p.applyTransform (t);
    return *this;
}

juce::Path IconGlyph::build() const
{
    juce::Path result;
    for (const auto& contour : contours)
    {
        result.startNewSubPath (contour.front());
        for (size_t i = 1; i < contour.size(); ++i)
            result.lineTo (contour[i]);
        result.closeSubPath();
    }
    result.setUsingNonZeroWinding (true);
    const auto bounds = result.getBounds();
    const auto side = std::max (bounds.getWidth(), bounds.getHeight());
    if (side <= 0.0f)
        return {};
    // Bounds of 0.8 by 0.4 become 1 by 0.5, lying between 0.25 and 0.75 on the short axis.
    result.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                               .scaled (1.0f / side)
                               .translated (0.5f, 0.5f));
    return result;
}

juce::Path IconGlyph::stroked (const juce::Path& line, float width)
{
    juce::Path outline;
    // The stroker divides its default tolerance by the last argument, so this quotient makes it
    // follow curves to within flatness.
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line, {}, juce::Path::defaultToleranceForMeasurement / flatness);
    return outline;
}

std::vector<IconGlyph::Contour> IconGlyph::contoursOf (const juce::Path& shape)
{
    std::vector<Contour> result;
    juce::PathFlatteningIterator it (shape, {}, flatness);
    Contour current;
    const auto finish = [&] {
        if (current.size() >= 3)
            result.push_back (std::move (current));
        current.clear();
    };
    while (it.next())
    {
        if (current.empty() || it.subPathIndex == 0)
        {
            if (it.subPathIndex == 0)
                finish();
            current.push_back ({ it.x1, it.y1 });
        }
        // A closing segment ends on the starting point, which is then listed twice; the
        // zero-length edge adds no area and clips nothing away.
        current.push_back ({ it.x2, it.y2 });
        if (it.closesSubPath)
            finish();
    }
    finish();
    return result;
}

// Sutherland-Hodgman: the result winds as the subject does at every point inside the clip, its
// extra edges lying along the clip's border.
IconGlyph::Contour IconGlyph::clipTo (const Contour& subject, const Contour& clip, float orientation)
{
    Contour output = subject;
    for (size_t e = 0; e < clip.size() && ! output.empty(); ++e)
    {
        const auto a = clip[e];
        const auto b = clip[(e + 1) % clip.size()];
        const auto side = [&] (juce::Point<float> p) {
            // Multiplying by the orientation makes the inner side of a clip edge positive
            // whichever way the clip winds.
            return orientation * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
        };
        const auto input = std::move (output);
        output.clear();
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto current = input[i];
            const auto previous = input[(i + input.size() - 1) % input.size()];
            const auto sc = side (current);
            const auto sp = side (previous);
            // The two sides differ here, so sp - sc cannot be zero.
            if ((sc >= 0.0f) != (sp >= 0.0f))
                output.push_back (previous + (current - previous) * (sp / (sp - sc)));
            if (sc >= 0.0f)
                output.push_back (current);
        }
    }
    return output;
}

float IconGlyph::signedArea (const Contour& c)
{
    double area = 0.0;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const auto& a = c[i];
        const auto& b = c[(i + 1) % c.size()];
        area += static_cast<double> (a.x) * b.y - static_cast<double> (b.x) * a.y;
    }
    return static_cast<float> (area * 0.5);
}

void IconGlyph::append (Contour contour, bool ink)
{
    if ((signedArea (contour) > 0.0f) != ink)
        std::reverse (contour.begin(), contour.end());
    contours.push_back (std::move (contour));
}

// A stroked outline may hold inner rings: the group is turned as one, so they keep turning
// against its outer ring.
void IconGlyph::appendGroup (std::vector<Contour> group, bool ink)
{
    float total = 0.0f;
    for (const auto& c : group)
        total += signedArea (c);
    // The outer ring has the larger area and so decides the sign of the sum.
    const bool flip = (total > 0.0f) != ink;
    for (auto& c : group)
    {
        if (flip)
            std::reverse (c.begin(), c.end());
        contours.push_back (std::move (c));
    }
}

} // namespace qv
