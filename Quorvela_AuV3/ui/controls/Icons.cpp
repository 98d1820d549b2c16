/*
 * Draws icons by name from shapes written out in code. Small helpers make paths in a unit square
 * with y running down, the icon functions hand them to an IconGlyph in drawing order, and build
 * returns the result with its longer side scaled to 1. A table sorted by name ties names to these
 * functions; find bisects it, path calls the function it finds, and draw fits the shape into a
 * rectangle or shows a question mark instead. Nothing is cached, so a path is built anew on each
 * request.
 */
#include "ui/controls/Icons.h"

#include "ui/controls/IconGlyph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace qv::Icons {
namespace {

using Point = juce::Point<float>;

constexpr float pi = juce::MathConstants<float>::pi;

// The line weight of the outlined icons, in the unit box.
constexpr float weight = 0.1f;
// Thinner lines for the details inside an icon.
constexpr float fine = 0.075f;

// ---- Shapes the icons are made of -------------------------------------------------------------

juce::Path polyline (std::initializer_list<Point> points, bool closed = false)
{
    // An open line gets round ends when it is stroked, while a closed one gets a join where its
    // last point meets its first. That is why line() leaves closed off and polygon() turns it on.
    juce::Path p;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    if (closed)
        p.closeSubPath();
    return p;
}

juce::Path polygon (std::initializer_list<Point> points) { return polyline (points, true); }

juce::Path line (Point a, Point b) { return polyline ({ a, b }); }

juce::Path ellipse (float cx, float cy, float rx, float ry)
{
    juce::Path p;
    // addEllipse wants a top left corner and a size, so a centre of 0.5 with a radius of 0.46
    // becomes a position of 0.04 and a size of 0.92.
    p.addEllipse (cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);
    return p;
}

juce::Path circle (float cx, float cy, float r) { return ellipse (cx, cy, r, r); }

// Takes two opposite corners, not a position and a size: x from 0.04 to 0.96 is a width of 0.92.
// The second corner must lie to the right of and below the first.
juce::Path rect (float x0, float y0, float x1, float y1, float corner = 0.0f)
{
    juce::Path p;
    if (corner > 0.0f)
        p.addRoundedRectangle (x0, y0, x1 - x0, y1 - y0, corner);
    else
        p.addRectangle (x0, y0, x1 - x0, y1 - y0);
    return p;
}

juce::Path roundedPolygon (std::initializer_list<Point> points, float corner)
{
    // Rounding cuts back along the edges on either side of a corner, so the outline stops short of
    // the listed points.
    return polygon (points).createPathWithRoundedCorners (corner);
}

// An arc around the centre; angles in radians clockwise from twelve o'clock.
juce::Path arc (float cx, float cy, float r, float from, float to)
{
    juce::Path p;
    // The last argument starts a new sub-path at the arc's first point, so no line leads into it
    // from elsewhere.
    p.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
    return p;
}

// Uses the same angles as arc, so lines can be made to start where an arc ends: angle 0 gives the
// point straight above the centre and half pi the point to its right.
Point onCircle (float cx, float cy, float r, float angle)
{
    return { cx + r * std::sin (angle), cy - r * std::cos (angle) };
}

// A four-pointed sparkle with concave sides.
juce::Path sparkle (float cx, float cy, float size)
{
    // The control points sit close to the centre and pull the sides inwards. The middle of a side
    // lies 0.25 + 0.5 x 0.18 = 0.34 of the size from the centre on both axes, where a straight
    // side would have 0.5.
    const auto pinch = size * 0.18f;
    juce::Path p;
    p.startNewSubPath (cx, cy - size);
    p.quadraticTo (cx + pinch, cy - pinch, cx + size, cy);
    p.quadraticTo (cx + pinch, cy + pinch, cx, cy + size);
    p.quadraticTo (cx - pinch, cy + pinch, cx - size, cy);
    p.quadraticTo (cx - pinch, cy - pinch, cx, cy - size);
    p.closeSubPath();
    return p;
}

// The outline of the polyline drawn at twice the half width with mitred joins and square ends:
// one simple polygon, so that it can be cut out without leaving specks where a stroke overlaps
// itself.
juce::Path ribbon (std::initializer_list<Point> pointList, float halfWidth)
{
    // Needs at least two points, and neighbours must differ, because normalOf divides by the
    // distance between them. The copy into a vector allows access by index.
    const std::vector<Point> points (pointList);
    const auto count = points.size();
    const auto normalOf = [] (Point a, Point b) {
        const auto d = b - a;
        const auto length = std::hypot (d.x, d.y);
        return Point { -d.y / length, d.x / length };
    };
    std::vector<Point> left, right;
    for (size_t i = 0; i < count; ++i)
    {
        Point offset;
        if (i == 0)
            offset = normalOf (points[0], points[1]) * halfWidth;
        else if (i == count - 1)
            offset = normalOf (points[i - 1], points[i]) * halfWidth;
        else
        {
            const auto n1 = normalOf (points[i - 1], points[i]);
            const auto n2 = normalOf (points[i], points[i + 1]);
            const auto mid = n1 + n2;
            const auto dot = mid.x * n1.x + mid.y * n1.y;
            // Scaled so that the offset reaches exactly halfWidth along the normal of either
            // segment, which keeps both edges parallel to the line. At a right angle with normals
            // (0, 1) and (1, 0), mid is (1, 1), dot is 1 and the offset is (halfWidth, halfWidth).
            // As a turn nears a full reversal, dot nears zero and the mitre grows without limit.
            offset = mid * (halfWidth / dot);
        }
        left.push_back (points[i] + offset);
        right.push_back (points[i] - offset);
    }
    juce::Path p;
    p.startNewSubPath (left.front());
    for (size_t i = 1; i < count; ++i)
        p.lineTo (left[i]);
    // Walks back along the other side to make one closed loop. The decrement inside the condition
    // lets the unsigned index reach 0 without wrapping.
    for (size_t i = count; i-- > 0;)
        p.lineTo (right[i]);
    p.closeSubPath();
    return p;
}

// A plus sign's outline around the centre, turned by the angle: one simple polygon.
juce::Path cross (float cx, float cy, float arm, float halfWidth, float angle)
{
    const float a = arm, h = halfWidth;
    auto p = polygon ({ { -h, -a }, { h, -a }, { h, -h }, { a, -h }, { a, h }, { h, h },
                        { h, a }, { -h, a }, { -h, h }, { -a, h }, { -a, -h }, { -h, -h } });
    // The outline is made around the origin, so it has to be turned before it is moved; the other
    // way round it would swing about the origin.
    p.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    return p;
}

juce::Path heartShape()
{
    // The right half mirrors the left about x = 0.5, so a point changed on one side needs its twin
    // at 1 - x changed too, as 0.12 pairs with 0.88.
    juce::Path p;
    p.startNewSubPath (0.5f, 0.9f);
    p.cubicTo (0.12f, 0.64f, 0.02f, 0.42f, 0.06f, 0.3f);
    p.cubicTo (0.12f, 0.08f, 0.42f, 0.04f, 0.5f, 0.26f);
    p.cubicTo (0.58f, 0.04f, 0.88f, 0.08f, 0.94f, 0.3f);
    p.cubicTo (0.98f, 0.42f, 0.88f, 0.64f, 0.5f, 0.9f);
    p.closeSubPath();
    return p;
}

juce::Path almond()
{
    // The curves do not reach their control points: at x = 0.5 the upper lid lies at 0.25 x 0.5 +
    // 0.75 x 0.12 = 0.215 and the lower one at 0.785. Pupils and holes have to fit between these.
    juce::Path p;
    p.startNewSubPath (0.02f, 0.5f);
    p.cubicTo (0.28f, 0.12f, 0.72f, 0.12f, 0.98f, 0.5f);
    p.cubicTo (0.72f, 0.88f, 0.28f, 0.88f, 0.02f, 0.5f);
    p.closeSubPath();
    return p;
}

// ---- The icons ----------------------------------------------------------------------------------

juce::Path antennaRadiowaves()
{
    IconGlyph g;
    g.fill (circle (0.5f, 0.4f, 0.09f));
    g.fill (polygon ({ { 0.46f, 0.48f }, { 0.54f, 0.48f }, { 0.6f, 0.95f }, { 0.4f, 0.95f } }));
    for (const auto r : { 0.22f, 0.38f })
    {
        // 1.5 pi points left and 0.5 pi points right, so these two arcs open 0.7 radians to either
        // side of the horizontal.
        g.stroke (arc (0.5f, 0.4f, r, 1.5f * pi - 0.7f, 1.5f * pi + 0.7f), fine + 0.01f);
        g.stroke (arc (0.5f, 0.4f, r, 0.5f * pi - 0.7f, 0.5f * pi + 0.7f), fine + 0.01f);
    }
    return g.build();
}

juce::Path arrowClockwise()
{
    IconGlyph g;
    g.stroke (arc (0.5f, 0.55f, 0.36f, 0.45f * pi, 1.98f * pi), weight);
    // The arc stops just short of twelve o'clock, at about (0.48, 0.19), which is inside the base
    // of this head at x = 0.46, so no gap shows between them.
    g.fill (roundedPolygon ({ { 0.66f, 0.19f }, { 0.46f, 0.04f }, { 0.46f, 0.34f } }, 0.03f));
    return g.build();
}

juce::Path arrowUp()
{
    IconGlyph g;
    g.stroke (line ({ 0.5f, 0.9f }, { 0.5f, 0.12f }), weight);
    // The head's corner is the same point as the end of the shaft; overlapping ink stays ink, so
    // they merge into one tip. arrowDown has the same points with y replaced by 1 - y.
    g.stroke (polyline ({ { 0.2f, 0.42f }, { 0.5f, 0.12f }, { 0.8f, 0.42f } }), weight);
    return g.build();
}

juce::Path arrowDown()
{
    IconGlyph g;
    g.stroke (line ({ 0.5f, 0.1f }, { 0.5f, 0.88f }), weight);
    g.stroke (polyline ({ { 0.2f, 0.58f }, { 0.5f, 0.88f }, { 0.8f, 0.58f } }), weight);
    return g.build();
}

juce::Path arrowLeftLineArrowRight()
{
    IconGlyph g;
    g.stroke (line ({ 0.5f, 0.14f }, { 0.5f, 0.86f }), weight);
    // With its round end this shaft reaches 0.36 + 0.05 = 0.41, while the centre line begins at
    // 0.45, which leaves a gap of 0.04. The right side mirrors it.
    g.stroke (line ({ 0.36f, 0.5f }, { 0.04f, 0.5f }), weight);
    g.stroke (polyline ({ { 0.18f, 0.36f }, { 0.04f, 0.5f }, { 0.18f, 0.64f } }), weight);
    g.stroke (line ({ 0.64f, 0.5f }, { 0.96f, 0.5f }), weight);
    g.stroke (polyline ({ { 0.82f, 0.36f }, { 0.96f, 0.5f }, { 0.82f, 0.64f } }), weight);
    return g.build();
}

juce::Path arrowUpLeftDownRight()
{
    IconGlyph g;
    g.stroke (line ({ 0.12f, 0.12f }, { 0.42f, 0.42f }), weight);
    g.stroke (polyline ({ { 0.12f, 0.44f }, { 0.12f, 0.12f }, { 0.44f, 0.12f } }), weight);
    g.stroke (line ({ 0.58f, 0.58f }, { 0.88f, 0.88f }), weight);
    g.stroke (polyline ({ { 0.56f, 0.88f }, { 0.88f, 0.88f }, { 0.88f, 0.56f } }), weight);
    return g.build();
}

juce::Path blockArrowUp (float headY, float stemHalf)
{
    // headY is the height at which the head meets the stem, and stemHalf is half the stem's width:
    // 0.18 makes a stem from 0.32 to 0.68.
    return polygon ({ { 0.5f, 0.08f },
                      { 0.92f, headY },
                      { 0.5f + stemHalf, headY },
                      { 0.5f + stemHalf, 0.92f },
                      { 0.5f - stemHalf, 0.92f },
                      { 0.5f - stemHalf, headY },
                      { 0.08f, headY } });
}

juce::Path arrowshapeUp()
{
    IconGlyph g;
    g.stroke (blockArrowUp (0.5f, 0.18f), fine + 0.01f);
    return g.build();
}

juce::Path arrowshapeDown()
{
    IconGlyph g;
    g.stroke (blockArrowUp (0.5f, 0.18f), fine + 0.01f);
    // Maps y to 1 - y, which takes the tip from 0.08 to 0.92. It has to follow the stroke, since a
    // transform leaves later pieces where they are.
    g.transform (juce::AffineTransform::verticalFlip (1.0f));
    return g.build();
}

juce::Path cableConnector()
{
    IconGlyph g;
    // Neighbouring parts of the plug overlap by 0.02, as with prongs ending at 0.3 and a body
    // starting at 0.28, so that no seam shows between them.
    g.fill (rect (0.36f, 0.06f, 0.44f, 0.3f, 0.02f));
    g.fill (rect (0.56f, 0.06f, 0.64f, 0.3f, 0.02f));
    g.fill (rect (0.26f, 0.28f, 0.74f, 0.62f, 0.06f));
    g.fill (polygon ({ { 0.34f, 0.6f }, { 0.66f, 0.6f }, { 0.56f, 0.76f }, { 0.44f, 0.76f } }));
    g.stroke (line ({ 0.5f, 0.74f }, { 0.5f, 0.96f }), weight);
    return g.build();
}

juce::Path camera()
{
    IconGlyph g;
    g.stroke (rect (0.04f, 0.28f, 0.96f, 0.86f, 0.1f), fine + 0.01f);
    g.stroke (polyline ({ { 0.3f, 0.28f }, { 0.37f, 0.14f }, { 0.63f, 0.14f }, { 0.7f, 0.28f } }), fine + 0.01f);
    g.stroke (circle (0.5f, 0.56f, 0.16f), fine + 0.01f);
    return g.build();
}

juce::Path characterCursorIbeam()
{
    IconGlyph g;
    g.stroke (polyline ({ { 0.06f, 0.86f }, { 0.32f, 0.14f }, { 0.58f, 0.86f } }), fine + 0.01f);
    // At y = 0.6 the legs of the letter are at about x = 0.154 and 0.486, so the bar ends on them.
    g.stroke (line ({ 0.16f, 0.6f }, { 0.48f, 0.6f }), fine + 0.01f);
    g.stroke (line ({ 0.84f, 0.08f }, { 0.84f, 0.92f }), fine);
    g.stroke (line ({ 0.74f, 0.08f }, { 0.94f, 0.08f }), fine);
    g.stroke (line ({ 0.74f, 0.92f }, { 0.94f, 0.92f }), fine);
    return g.build();
}

juce::Path checkmark()
{
    IconGlyph g;
    g.stroke (polyline ({ { 0.12f, 0.54f }, { 0.38f, 0.8f }, { 0.88f, 0.2f } }), weight + 0.02f);
    return g.build();
}

juce::Path checkmarkCircleFill()
{
    IconGlyph g;
    g.fill (circle (0.5f, 0.5f, 0.46f));
    // Half the weight on either side makes a tick 0.1 wide. It stays inside the disc, because a
    // cut reaching past the ink would be filled rather than removed.
    g.cut (ribbon ({ { 0.28f, 0.5f }, { 0.44f, 0.66f }, { 0.72f, 0.34f } }, weight * 0.5f));
    return g.build();
}

juce::Path chevronLeft()
{
    IconGlyph g;
    g.stroke (polyline ({ { 0.66f, 0.1f }, { 0.3f, 0.5f }, { 0.66f, 0.9f } }), weight + 0.02f);
    return g.build();
}

juce::Path chevronDown()
{
    IconGlyph g;
    g.stroke (polyline ({ { 0.1f, 0.3f }, { 0.5f, 0.68f }, { 0.9f, 0.3f } }), weight + 0.02f);
    return g.build();
}

juce::Path circleRing()
{
    IconGlyph g;
    g.stroke (circle (0.5f, 0.5f, 0.44f), fine + 0.01f);
    return g.build();
}

juce::Path circleFill()
{
    IconGlyph g;
    g.fill (circle (0.5f, 0.5f, 0.46f));
    return g.build();
}

juce::Path circleLeftHalfFilled()
{
    IconGlyph g;
    g.stroke (circle (0.5f, 0.5f, 0.44f), fine + 0.01f);
    juce::Path half;
    // From pi to 2 pi runs clockwise from the bottom over the left side to the top. The radius
    // equals that of the ring's centre line, so the half disc runs under the ring and leaves no
    // gap.
    half.addPieSegment (0.06f, 0.06f, 0.88f, 0.88f, pi, 2.0f * pi, 0.0f);
    g.fill (half);
    return g.build();
}

juce::Path circleSlash()
{
    IconGlyph g;
    g.stroke (circle (0.5f, 0.5f, 0.44f), fine + 0.01f);
    // 1.25 pi is the lower left and 0.25 pi the upper right; both ends lie on the ring's centre
    // line, which hides their round caps.
    g.stroke (line (onCircle (0.5f, 0.5f, 0.44f, 1.25f * pi), onCircle (0.5f, 0.5f, 0.44f, 0.25f * pi)), fine + 0.01f);
    return g.build();
}

juce::Path command()
{
    IconGlyph g;
    // The lines run r past the square between a and b, to the points where the corner arcs begin
    // and end. The top left arc, centred on (0.22, 0.22), goes from (0.22, 0.36) to (0.36, 0.22),
    // and two of the lines start at those points.
    constexpr float a = 0.36f, b = 0.64f, r = 0.14f;
    g.stroke (line ({ a, a - r }, { a, b + r }), fine);
    g.stroke (line ({ b, a - r }, { b, b + r }), fine);
    g.stroke (line ({ a - r, a }, { b + r, a }), fine);
    g.stroke (line ({ a - r, b }, { b + r, b }), fine);
    // Each corner loop is three quarters of a circle, open towards the middle.
    g.stroke (arc (a - r, a - r, r, pi, 2.5f * pi), fine);
    g.stroke (arc (b + r, a - r, r, -0.5f * pi, pi), fine);
    g.stroke (arc (a - r, b + r, r, 0.5f * pi, 2.0f * pi), fine);
    g.stroke (arc (b + r, b + r, r, 0.0f, 1.5f * pi), fine);
    return g.build();
}

juce::Path cubeFill()
{
    IconGlyph g;
    // The three faces are kept apart so that the edges of the cube show as gaps; the two front
    // faces end at 0.46 and 0.54.
    g.fill (roundedPolygon ({ { 0.5f, 0.04f }, { 0.9f, 0.26f }, { 0.5f, 0.48f }, { 0.1f, 0.26f } }, 0.03f));
    g.fill (roundedPolygon ({ { 0.07f, 0.32f }, { 0.46f, 0.54f }, { 0.46f, 0.97f }, { 0.07f, 0.75f } }, 0.03f));
    g.fill (roundedPolygon ({ { 0.54f, 0.54f }, { 0.93f, 0.32f }, { 0.93f, 0.75f }, { 0.54f, 0.97f } }, 0.03f));
    return g.build();
}

juce::Path dialMediumFill()
{
    IconGlyph g;
    // A knob pointing straight up, inside a scale of ticks open at the bottom.
    g.fill (circle (0.5f, 0.5f, 0.34f));
    // With its round end the mark reaches 0.2375 from the centre, well inside the knob's radius of
    // 0.34, so it is cut from ink along its whole length.
    g.cutStroke (line (onCircle (0.5f, 0.5f, 0.04f, 0.0f), onCircle (0.5f, 0.5f, 0.2f, 0.0f)), fine);
    for (int i = 0; i < 7; ++i)
    {
        // Seven dots a quarter of pi apart: i = 0 gives -0.75 pi at the lower left, i = 3 gives 0
        // at the top and i = 6 gives 0.75 pi at the lower right.
        const auto angle = -0.75f * pi + 1.5f * pi * static_cast<float> (i) / 6.0f;
        g.fill (circle (onCircle (0.5f, 0.5f, 0.45f, angle).x, onCircle (0.5f, 0.5f, 0.45f, angle).y, 0.04f));
    }
    return g.build();
}

juce::Path docBadgePlus()
{
    IconGlyph g;
    // The page outline is left open at the lower right, ending at (0.46, 0.94) and (0.7, 0.42), so
    // that it stays clear of the badge, whose edge comes up to y = 0.5.
    g.stroke (polyline ({ { 0.46f, 0.94f },
                          { 0.1f, 0.94f },
                          { 0.1f, 0.06f },
                          { 0.46f, 0.06f },
                          { 0.7f, 0.3f },
                          { 0.7f, 0.42f } }),
              fine);
    g.stroke (polyline ({ { 0.46f, 0.06f }, { 0.46f, 0.3f }, { 0.7f, 0.3f } }), fine);
    g.fill (circle (0.72f, 0.74f, 0.24f));
    g.cut (cross (0.72f, 0.74f, 0.14f, 0.025f, 0.0f));
    return g.build();
}

// A filled page with its top right corner folded over, the flap parted from the page by a gap.
IconGlyph pageWithFold (float x0, float y0, float x1, float y1)
{
    // Both are shares of the page width. For docFill, 0.68 wide, the fold is about 0.286 and the
    // gap 0.061, which puts the notch corner at (0.493, 0.387) and the flap's inner corner at
    // (0.554, 0.326), one gap apart on both axes.
    const auto fold = (x1 - x0) * 0.42f;
    const auto gap = (x1 - x0) * 0.09f;
    IconGlyph g;
    g.fill (roundedPolygon ({ { x0, y0 },
                              { x1 - fold - gap, y0 },
                              { x1 - fold - gap, y0 + fold + gap },
                              { x1, y0 + fold + gap },
                              { x1, y1 },
                              { x0, y1 } },
                            0.04f));
    g.fill (roundedPolygon ({ { x1 - fold, y0 }, { x1, y0 + fold }, { x1 - fold, y0 + fold } }, 0.02f));
    return g;
}

juce::Path docFill() { return pageWithFold (0.16f, 0.04f, 0.84f, 0.96f).build(); }

juce::Path docOnDocFill()
{
    IconGlyph g;
    // Of the page behind, only the part clear of the front page and its margin shows.
    g.fill (roundedPolygon ({ { 0.32f, 0.02f }, { 0.94f, 0.02f }, { 0.94f, 0.74f }, { 0.75f, 0.74f }, { 0.75f, 0.2f }, { 0.32f, 0.2f } },
                            0.05f));
    g.fill (rect (0.06f, 0.27f, 0.68f, 0.98f, 0.06f));
    return g.build();
}

juce::Path ellipsis()
{
    IconGlyph g;
    for (const auto x : { 0.14f, 0.5f, 0.86f })
        g.fill (circle (x, 0.5f, 0.1f));
    return g.build();
}

juce::Path eye()
{
    IconGlyph g;
    g.stroke (almond(), fine);
    g.fill (circle (0.5f, 0.5f, 0.15f));
    return g.build();
}

juce::Path eyeFill()
{
    IconGlyph g;
    g.fill (almond());
    // The hole spans 0.29 to 0.71 at the centre line, inside the almond's 0.215 to 0.785. The
    // pupil is filled after it and brings the winding back to 1.
    g.cut (circle (0.5f, 0.5f, 0.21f));
    g.fill (circle (0.5f, 0.5f, 0.13f));
    return g.build();
}

juce::Path eyeSlash()
{
    IconGlyph g;
    g.stroke (almond(), fine);
    g.fill (circle (0.5f, 0.5f, 0.15f));
    const auto from = Point { 0.12f, 0.08f }, to = Point { 0.88f, 0.92f };
    const auto along = (to - from) * 0.2f;
    // Erase rather than cut, because the band crosses empty areas, where a cut would be filled.
    // Lengthening it by a fifth at both ends carries its square ends past the eye, and two points
    // give a rectangle, which is convex as erase requires. The band is 0.12 to either side, so
    // 0.0825 stays clear beside the slash. The slash is stroked afterwards, or it would be erased
    // as well.
    g.erase (ribbon ({ from - along, to + along }, fine * 1.6f));
    g.stroke (line (from, to), fine);
    return g.build();
}

juce::Path eyebrow()
{
    IconGlyph g;
    juce::Path brow;
    brow.startNewSubPath (0.04f, 0.66f);
    brow.cubicTo (0.22f, 0.22f, 0.62f, 0.16f, 0.96f, 0.46f);
    brow.cubicTo (0.62f, 0.34f, 0.3f, 0.42f, 0.04f, 0.66f);
    brow.closeSubPath();
    g.fill (brow);
    return g.build();
}

juce::Path forwardEnd()
{
    IconGlyph g;
    g.stroke (polygon ({ { 0.1f, 0.16f }, { 0.66f, 0.5f }, { 0.1f, 0.84f } }), fine + 0.01f);
    g.stroke (line ({ 0.86f, 0.16f }, { 0.86f, 0.84f }), fine + 0.01f);
    return g.build();
}

juce::Path gearshape()
{
    // A cog of eight teeth, each a flat top on the outer circle between slopes to the root.
    constexpr int teeth = 8;
    // Half the distance between two tooth centres. Within it a tooth's flat top reaches 0.42 of a
    // step from its centre and its foot 0.8, which leaves 0.4 of a step of root between
    // neighbouring teeth.
    constexpr float step = pi / teeth;
    juce::Path cog;
    cog.startNewSubPath (onCircle (0.5f, 0.5f, 0.36f, -step * 0.8f));
    for (int i = 0; i < teeth; ++i)
    {
        const auto centre = 2.0f * step * static_cast<float> (i);
        // The first tooth's foot is already the starting point of the path, and adding it again
        // would make a zero-length edge for the corner rounding.
        if (i > 0)
            cog.lineTo (onCircle (0.5f, 0.5f, 0.36f, centre - step * 0.8f));
        cog.lineTo (onCircle (0.5f, 0.5f, 0.48f, centre - step * 0.42f));
        cog.lineTo (onCircle (0.5f, 0.5f, 0.48f, centre + step * 0.42f));
        cog.lineTo (onCircle (0.5f, 0.5f, 0.36f, centre + step * 0.8f));
    }
    cog.closeSubPath();
    IconGlyph g;
    g.fill (cog.createPathWithRoundedCorners (0.02f));
    g.cut (circle (0.5f, 0.5f, 0.24f));
    g.fill (circle (0.5f, 0.5f, 0.13f));
    return g.build();
}

juce::Path globe()
{
    IconGlyph g;
    g.stroke (circle (0.5f, 0.5f, 0.44f), fine);
    g.stroke (ellipse (0.5f, 0.5f, 0.18f, 0.44f), fine);
    g.stroke (line ({ 0.06f, 0.5f }, { 0.94f, 0.5f }), fine);
    return g.build();
}

// The hand pointing left that the feedback marker shows where the font has no such emoji: a fist
// with the index finger stretched out and the thumb folded over it.
juce::Path handPointLeft()
{
    IconGlyph g;
    g.fill (rect (0.44f, 0.3f, 0.94f, 0.86f, 0.14f));
    g.fill (rect (0.04f, 0.3f, 0.62f, 0.46f, 0.08f));
    // The slot lies below the finger, which ends at y = 0.46. Where finger and fist overlap there
    // are two layers of ink, and a single cut there would not show.
    g.cut (rect (0.44f, 0.52f, 0.8f, 0.58f, 0.03f));
    return g.build();
}

juce::Path handRaisedFingersSpread()
{
    IconGlyph g;
    g.fill (ellipse (0.52f, 0.72f, 0.26f, 0.25f));
    constexpr float w = 0.14f;
    // The fingers start inside the palm's ellipse, so that only their outer round ends are seen.
    g.stroke (line ({ 0.32f, 0.74f }, { 0.1f, 0.5f }), w);
    g.stroke (line ({ 0.38f, 0.6f }, { 0.27f, 0.14f }), w);
    g.stroke (line ({ 0.52f, 0.56f }, { 0.52f, 0.07f }), w);
    g.stroke (line ({ 0.64f, 0.6f }, { 0.76f, 0.14f }), w);
    g.stroke (line ({ 0.72f, 0.7f }, { 0.92f, 0.38f }), w);
    return g.build();
}

juce::Path heart()
{
    IconGlyph g;
    g.stroke (heartShape(), fine + 0.01f);
    return g.build();
}

juce::Path heartFill()
{
    IconGlyph g;
    g.fill (heartShape());
    return g.build();
}

juce::Path link()
{
    // Two interlocked links: each is broken where the other passes over it.
    constexpr float r = 0.15f, y = 0.5f, w = fine;
    // Two stadium shapes of radius 0.15: the left one spans 0.05 to 0.6 and the right one 0.4 to
    // 0.95, so they overlap by 0.2 in the middle.
    constexpr float a0 = 0.2f, a1 = 0.45f, b0 = 0.55f, b1 = 0.8f;
    constexpr float top = 2.0f * pi - 0.46f, bottom = pi - 0.46f, gap = 0.62f;
    IconGlyph g;
    g.stroke (arc (a0, y, r, pi, 2.0f * pi), w);
    g.stroke (line ({ a0, y - r }, { a1, y - r }), w);
    g.stroke (line ({ a0, y + r }, { a1, y + r }), w);
    g.stroke (arc (a1, y, r, 0.0f, bottom - gap), w);
    g.stroke (arc (a1, y, r, bottom + gap, pi), w);
    g.stroke (arc (b0, y, r, pi, top - gap), w);
    g.stroke (arc (b0, y, r, top + gap, 2.0f * pi), w);
    g.stroke (line ({ b0, y - r }, { b1, y - r }), w);
    g.stroke (line ({ b0, y + r }, { b1, y + r }), w);
    g.stroke (arc (b1, y, r, 0.0f, pi), w);
    // Turned about the centre after both links are complete, so the coordinates above can stay
    // level; the left end goes to the lower left.
    g.transform (juce::AffineTransform::rotation (-pi / 4.0f, 0.5f, 0.5f));
    return g.build();
}

juce::Path listBulletRectangle()
{
    IconGlyph g;
    g.stroke (rect (0.04f, 0.08f, 0.96f, 0.92f, 0.12f), fine);
    for (const auto y : { 0.3f, 0.5f, 0.7f })
    {
        g.fill (circle (0.24f, y, 0.045f));
        g.stroke (line ({ 0.37f, y }, { 0.76f, y }), fine * 0.8f);
    }
    return g.build();
}

juce::Path listBulletRectangleFill()
{
    IconGlyph g;
    g.fill (rect (0.04f, 0.08f, 0.96f, 0.92f, 0.12f));
    for (const auto y : { 0.3f, 0.5f, 0.7f })
    {
        // The cut-outs must not overlap one another, or the winding becomes 1 - 2 = -1 and the
        // spot is filled again. The bullet ends at 0.29 and the round end of the line begins at
        // about 0.336.
        g.cut (circle (0.24f, y, 0.05f));
        g.cutStroke (line ({ 0.37f, y }, { 0.76f, y }), fine * 0.9f);
    }
    return g.build();
}

// A filled lock body under its shackle; open swings the shackle up to the right.
juce::Path lockShape (bool open)
{
    IconGlyph g;
    if (open)
    {
        // The body is moved left so that the shackle's left leg, at 0.72 - 0.22 = 0.5, still
        // enters it, while the right leg at 0.94 hangs free beside it.
        g.fill (rect (0.04f, 0.46f, 0.64f, 0.94f, 0.08f));
        g.stroke (polyline ({ { 0.5f, 0.46f }, { 0.5f, 0.28f } }), weight);
        g.stroke (arc (0.72f, 0.28f, 0.22f, -0.5f * pi, 0.5f * pi), weight);
        g.stroke (line ({ 0.94f, 0.28f }, { 0.94f, 0.36f }), weight);
    }
    else
    {
        g.fill (rect (0.16f, 0.46f, 0.84f, 0.94f, 0.08f));
        g.stroke (line ({ 0.3f, 0.46f }, { 0.3f, 0.3f }), weight);
        g.stroke (arc (0.5f, 0.3f, 0.2f, -0.5f * pi, 0.5f * pi), weight);
        g.stroke (line ({ 0.7f, 0.3f }, { 0.7f, 0.46f }), weight);
    }
    return g.build();
}

juce::Path lockFill() { return lockShape (false); }
juce::Path lockOpenFill() { return lockShape (true); }

juce::Path macwindowOnRectangle()
{
    IconGlyph g;
    // Only the part of the rear window clear of the front one is drawn: its ends stop 0.1 above
    // the front window's top and 0.1 to the right of its side.
    g.stroke (polyline ({ { 0.3f, 0.24f }, { 0.3f, 0.06f }, { 0.96f, 0.06f }, { 0.96f, 0.62f }, { 0.82f, 0.62f } }), fine);
    g.stroke (rect (0.04f, 0.34f, 0.72f, 0.94f, 0.06f), fine);
    g.fill (rect (0.04f, 0.34f, 0.72f, 0.5f, 0.06f));
    return g.build();
}

juce::Path messageFill()
{
    IconGlyph g;
    g.fill (ellipse (0.5f, 0.44f, 0.46f, 0.38f));
    g.fill (roundedPolygon ({ { 0.16f, 0.6f }, { 0.36f, 0.76f }, { 0.08f, 0.94f } }, 0.02f));
    return g.build();
}

juce::Path musicNote()
{
    IconGlyph g;
    g.fill (ellipse (0.34f, 0.78f, 0.17f, 0.12f));
    // Tilts the note head about its own centre by about 20 degrees. It has to come before the stem
    // and flag are added, since they must stay upright.
    g.transform (juce::AffineTransform::rotation (-0.35f, 0.34f, 0.78f));
    g.stroke (line ({ 0.48f, 0.76f }, { 0.48f, 0.08f }), fine);
    g.fill (roundedPolygon ({ { 0.44f, 0.05f }, { 0.8f, 0.17f }, { 0.8f, 0.34f }, { 0.52f, 0.25f } }, 0.03f));
    return g.build();
}

// Builds a tool lying along the x axis, then turns it to point down to the left.
juce::Path diagonal (IconGlyph g)
{
    // Turning changes the extent of the drawing, which does no harm because build measures and
    // scales it afterwards. The end at x = 0 becomes the lower left tip.
    g.transform (juce::AffineTransform::rotation (-pi / 4.0f, 0.5f, 0.5f));
    return g.build();
}

juce::Path paintbrushPointedFill()
{
    IconGlyph g;
    juce::Path bristles;
    bristles.startNewSubPath (0.0f, 0.5f);
    bristles.quadraticTo (0.2f, 0.36f, 0.36f, 0.37f);
    bristles.lineTo (0.36f, 0.63f);
    bristles.quadraticTo (0.2f, 0.64f, 0.0f, 0.5f);
    bristles.closeSubPath();
    g.fill (bristles);
    // Bristles, collar and handle are parted by gaps of 0.04, at 0.36 to 0.4 and 0.52 to 0.56.
    g.fill (rect (0.4f, 0.37f, 0.52f, 0.63f, 0.02f));
    g.fill (rect (0.56f, 0.42f, 1.0f, 0.58f, 0.08f));
    return diagonal (std::move (g));
}

juce::Path pauseFill()
{
    IconGlyph g;
    g.fill (rect (0.2f, 0.1f, 0.4f, 0.9f, 0.05f));
    g.fill (rect (0.6f, 0.1f, 0.8f, 0.9f, 0.05f));
    return g.build();
}

juce::Path pencil()
{
    IconGlyph g;
    g.stroke (polygon ({ { 0.02f, 0.5f }, { 0.2f, 0.39f }, { 0.96f, 0.39f }, { 0.96f, 0.61f }, { 0.2f, 0.61f } }), fine);
    g.stroke (line ({ 0.2f, 0.39f }, { 0.2f, 0.61f }), fine);
    g.stroke (line ({ 0.8f, 0.39f }, { 0.8f, 0.61f }), fine);
    return diagonal (std::move (g));
}

juce::Path photoFill()
{
    IconGlyph g;
    g.fill (rect (0.04f, 0.14f, 0.96f, 0.86f, 0.1f));
    g.cut (roundedPolygon ({ { 0.14f, 0.76f }, { 0.38f, 0.44f }, { 0.56f, 0.64f }, { 0.67f, 0.53f }, { 0.86f, 0.76f } }, 0.02f));
    // The sun ends at y = 0.405, above the highest peak at 0.44, so the two cut-outs do not
    // overlap and fill each other in.
    g.cut (circle (0.7f, 0.33f, 0.075f));
    return g.build();
}

juce::Path playTriangle()
{
    return roundedPolygon ({ { 0.18f, 0.08f }, { 0.9f, 0.5f }, { 0.18f, 0.92f } }, 0.06f);
}

juce::Path playFill()
{
    IconGlyph g;
    g.fill (playTriangle());
    return g.build();
}

juce::Path playRectangleFill()
{
    IconGlyph g;
    g.fill (rect (0.04f, 0.16f, 0.96f, 0.84f, 0.12f));
    g.cut (roundedPolygon ({ { 0.4f, 0.33f }, { 0.66f, 0.5f }, { 0.4f, 0.67f } }, 0.02f));
    return g.build();
}

juce::Path plus()
{
    IconGlyph g;
    g.stroke (line ({ 0.5f, 0.1f }, { 0.5f, 0.9f }), weight + 0.01f);
    g.stroke (line ({ 0.1f, 0.5f }, { 0.9f, 0.5f }), weight + 0.01f);
    return g.build();
}

juce::Path power()
{
    IconGlyph g;
    // The ring is open for 0.4 pi around twelve o'clock, which makes room for the bar that comes
    // down through the opening.
    g.stroke (arc (0.5f, 0.54f, 0.38f, 0.2f * pi, 1.8f * pi), weight);
    g.stroke (line ({ 0.5f, 0.08f }, { 0.5f, 0.48f }), weight);
    return g.build();
}

juce::Path scribble()
{
    IconGlyph g;
    juce::Path p;
    p.startNewSubPath (0.06f, 0.72f);
    // This curve ends and the next begins with control points straight above and below (0.36,
    // 0.46), so the line passes through without a corner.
    p.cubicTo (0.14f, 0.2f, 0.36f, 0.1f, 0.36f, 0.46f);
    p.cubicTo (0.36f, 0.86f, 0.56f, 0.92f, 0.62f, 0.48f);
    p.cubicTo (0.68f, 0.12f, 0.86f, 0.16f, 0.94f, 0.36f);
    g.stroke (p, fine + 0.01f);
    return g.build();
}

juce::Path shift()
{
    IconGlyph g;
    g.stroke (roundedPolygon ({ { 0.5f, 0.08f },
                                { 0.92f, 0.54f },
                                { 0.68f, 0.54f },
                                { 0.68f, 0.92f },
                                { 0.32f, 0.92f },
                                { 0.32f, 0.54f },
                                { 0.08f, 0.54f } },
                              0.03f),
              fine);
    return g.build();
}

juce::Path sparklesTvFill()
{
    IconGlyph g;
    g.fill (rect (0.02f, 0.1f, 0.98f, 0.8f, 0.1f));
    // The two sparkles' bounding boxes overlap slightly, but their concave sides keep the shapes
    // apart; ink would return wherever two cut-outs met.
    g.cut (sparkle (0.42f, 0.47f, 0.2f));
    g.cut (sparkle (0.7f, 0.3f, 0.1f));
    g.stroke (line ({ 0.3f, 0.93f }, { 0.7f, 0.93f }), fine);
    return g.build();
}

juce::Path squareFill()
{
    IconGlyph g;
    g.fill (rect (0.08f, 0.08f, 0.92f, 0.92f, 0.14f));
    return g.build();
}

juce::Path squareLeftHalfFilled()
{
    IconGlyph g;
    g.stroke (rect (0.08f, 0.08f, 0.92f, 0.92f, 0.14f), fine + 0.01f);
    juce::Path half;
    // The four flags round the left corners and leave the right ones square. The width of 0.42 is
    // half the frame's 0.84, so the fill stops at x = 0.5.
    half.addRoundedRectangle (0.08f, 0.08f, 0.42f, 0.84f, 0.14f, 0.14f, true, false, true, false);
    g.fill (half);
    return g.build();
}

juce::Path stop()
{
    IconGlyph g;
    g.stroke (rect (0.12f, 0.12f, 0.88f, 0.88f, 0.1f), fine + 0.01f);
    return g.build();
}

juce::Path stopFill()
{
    IconGlyph g;
    g.fill (rect (0.12f, 0.12f, 0.88f, 0.88f, 0.1f));
    return g.build();
}

juce::Path binBody()
{
    return roundedPolygon ({ { 0.2f, 0.28f }, { 0.8f, 0.28f }, { 0.75f, 0.94f }, { 0.25f, 0.94f } }, 0.05f);
}

juce::Path trash()
{
    IconGlyph g;
    g.stroke (line ({ 0.1f, 0.2f }, { 0.9f, 0.2f }), fine);
    g.stroke (polyline ({ { 0.36f, 0.2f }, { 0.38f, 0.07f }, { 0.62f, 0.07f }, { 0.64f, 0.2f } }), fine);
    g.stroke (polyline ({ { 0.2f, 0.2f }, { 0.25f, 0.94f }, { 0.75f, 0.94f }, { 0.8f, 0.2f } }), fine);
    g.stroke (line ({ 0.42f, 0.36f }, { 0.43f, 0.8f }), fine * 0.8f);
    g.stroke (line ({ 0.58f, 0.36f }, { 0.57f, 0.8f }), fine * 0.8f);
    return g.build();
}

juce::Path trashFill()
{
    IconGlyph g;
    g.stroke (line ({ 0.1f, 0.2f }, { 0.9f, 0.2f }), fine);
    g.stroke (polyline ({ { 0.36f, 0.2f }, { 0.38f, 0.07f }, { 0.62f, 0.07f }, { 0.64f, 0.2f } }), fine);
    // The body begins at y = 0.28, while the lid's line ends at 0.2375, so a thin gap separates
    // them. The two slots are cut after it because they need ink beneath them.
    g.fill (binBody());
    g.cutStroke (line ({ 0.42f, 0.4f }, { 0.43f, 0.8f }), fine * 0.8f);
    g.cutStroke (line ({ 0.58f, 0.4f }, { 0.57f, 0.8f }), fine * 0.8f);
    return g.build();
}

juce::Path wandAndStarsInverse()
{
    IconGlyph g;
    g.stroke (line ({ 0.08f, 0.92f }, { 0.6f, 0.4f }), weight + 0.03f);
    g.fill (sparkle (0.78f, 0.22f, 0.18f));
    g.fill (sparkle (0.36f, 0.18f, 0.11f));
    g.fill (sparkle (0.84f, 0.66f, 0.11f));
    return g.build();
}

juce::Path xmark()
{
    IconGlyph g;
    g.stroke (line ({ 0.16f, 0.16f }, { 0.84f, 0.84f }), weight + 0.01f);
    g.stroke (line ({ 0.84f, 0.16f }, { 0.16f, 0.84f }), weight + 0.01f);
    return g.build();
}

juce::Path xmarkCircleFill()
{
    IconGlyph g;
    g.fill (circle (0.5f, 0.5f, 0.46f));
    // One outline, not two crossing strokes: two cuts would count twice at the centre, giving 1 -
    // 2 = -1 and leaving a filled speck. In xmark the strokes are ink, so their crossing does no
    // harm.
    g.cut (cross (0.5f, 0.5f, 0.23f, weight * 0.5f, pi / 4.0f));
    return g.build();
}

// ---- The modulation waveforms, two cycles each, drawn as a line --------------------------------

// The wave whose level (-1 to 1) at each phase of a cycle (0 to 1) the function gives.
juce::Path waveform (float (*shape) (float phase))
{
    juce::Path p;
    // 96 steps over two cycles are 48 to a cycle, and the loop runs one further to place the end
    // point.
    constexpr int samples = 96;
    for (int i = 0; i <= samples; ++i)
    {
        const auto t = static_cast<float> (i) / samples;
        const auto x = 0.04f + 0.92f * t;
        // fmod would turn the last sample's 2.0 into phase 0, and a ramp would then end with a
        // drop to its starting level. Halfway along, at i = 48, the phase does restart at 0, which
        // draws the ramp's fall between the cycles.
        const auto phase = i == samples ? 1.0f : std::fmod (t * 2.0f, 1.0f);
        // y runs down, so the level is subtracted: 1 lands at 0.24 and -1 at 0.76.
        const auto y = 0.5f - 0.26f * shape (phase);
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    IconGlyph g;
    g.stroke (p, fine);
    return g.build();
}

// A wave holding each level (-1 to 1) for an equal share of the width.
juce::Path waveSteps (std::initializer_list<float> levels)
{
    juce::Path p;
    const auto count = static_cast<float> (levels.size());
    int i = 0;
    for (const auto level : levels)
    {
        const auto x0 = 0.04f + 0.92f * static_cast<float> (i) / count;
        const auto x1 = 0.04f + 0.92f * static_cast<float> (i + 1) / count;
        const auto y = 0.5f - 0.26f * level;
        // Past the first level, the line to x0 starts from the end of the previous step at the
        // same x, so it draws the upright jump. Four levels give steps 0.23 wide, the first from
        // 0.04 to 0.27.
        if (i == 0)
            p.startNewSubPath (x0, y);
        else
            p.lineTo (x0, y);
        p.lineTo (x1, y);
        ++i;
    }
    IconGlyph g;
    g.stroke (p, fine);
    return g.build();
}

juce::Path lfoSine()
{
    return waveform ([] (float ph) { return std::sin (2.0f * pi * ph); });
}
juce::Path lfoRamp()
{
    return waveform ([] (float ph) { return ph >= 1.0f ? 1.0f : 2.0f * ph - 1.0f; });
}
juce::Path lfoTriangle()
{
    // The quarter shift makes the wave start at 0 and rise, as the sine does: phase 0 gives 0,
    // 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1.
    return waveform ([] (float ph) { return 1.0f - 4.0f * std::abs (std::fmod (ph + 0.25f, 1.0f) - 0.5f); });
}
juce::Path lfoSquare()
{
    return waveSteps ({ 1.0f, -1.0f, 1.0f, -1.0f });
}
juce::Path lfoSampleHold()
{
    return waveSteps ({ 0.4f, -0.7f, 0.9f, -0.1f, -0.9f, 0.6f });
}
juce::Path lfoSmoothSquare()
{
    // tanh flattens the sine's peaks, and dividing by tanh(4) brings them back to exactly 1 and
    // -1.
    return waveform ([] (float ph) { return std::tanh (4.0f * std::sin (2.0f * pi * ph)) / std::tanh (4.0f); });
}
juce::Path lfoStaircase()
{
    return waveSteps ({ -1.0f, -0.33f, 0.33f, 1.0f, -1.0f, -0.33f, 0.33f, 1.0f });
}
juce::Path lfoBounce()
{
    // The sine covers half a turn in a cycle, so the level rises from -1 to 1 and returns, with a
    // sharp point at the bottom where cycles meet.
    return waveform ([] (float ph) { return 2.0f * std::abs (std::sin (pi * ph)) - 1.0f; });
}
juce::Path lfoPulse()
{
    // Two cycles of four steps, high for a quarter of the time.
    return waveSteps ({ -1.0f, 1.0f, -1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f });
}

// ---- The table ----------------------------------------------------------------------------------

struct Icon
{
    std::string_view name;
    // A plain function pointer lets the table be a compile-time constant, while the path itself is
    // made only when it is asked for.
    juce::Path (*build)();
};

// New entries go in at their place in character order, where a dot sorts before letters:
// "arrow.up" comes before "arrowshape.down". Two names may share a function, as "chevron.backward"
// and "chevron.left" do.
constexpr std::array icons {
    Icon { "antenna.radiowaves.left.and.right", antennaRadiowaves },
    Icon { "arrow.clockwise", arrowClockwise },
    Icon { "arrow.down", arrowDown },
    Icon { "arrow.left.and.line.vertical.and.arrow.right", arrowLeftLineArrowRight },
    Icon { "arrow.up", arrowUp },
    Icon { "arrow.up.left.and.arrow.down.right", arrowUpLeftDownRight },
    Icon { "arrowshape.down", arrowshapeDown },
    Icon { "arrowshape.up", arrowshapeUp },
    Icon { "cable.connector", cableConnector },
    Icon { "camera", camera },
    Icon { "character.cursor.ibeam", characterCursorIbeam },
    Icon { "checkmark", checkmark },
    Icon { "checkmark.circle.fill", checkmarkCircleFill },
    Icon { "chevron.backward", chevronLeft },
    Icon { "chevron.down", chevronDown },
    Icon { "chevron.left", chevronLeft },
    Icon { "circle", circleRing },
    Icon { "circle.fill", circleFill },
    Icon { "circle.lefthalf.filled", circleLeftHalfFilled },
    Icon { "circle.slash", circleSlash },
    Icon { "command", command },
    Icon { "cube.fill", cubeFill },
    Icon { "dial.medium.fill", dialMediumFill },
    Icon { "doc.badge.plus", docBadgePlus },
    Icon { "doc.fill", docFill },
    Icon { "doc.on.doc.fill", docOnDocFill },
    Icon { "ellipsis", ellipsis },
    Icon { "eye", eye },
    Icon { "eye.fill", eyeFill },
    Icon { "eye.slash", eyeSlash },
    Icon { "eyebrow", eyebrow },
    Icon { "forward.end", forwardEnd },
    Icon { "gearshape", gearshape },
    Icon { "globe", globe },
    Icon { "hand.point.left", handPointLeft },
    Icon { "hand.raised.fingers.spread.fill", handRaisedFingersSpread },
    Icon { "heart", heart },
    Icon { "heart.fill", heartFill },
    Icon { "lfo.bounce", lfoBounce },
    Icon { "lfo.pulse", lfoPulse },
    Icon { "lfo.ramp", lfoRamp },
    Icon { "lfo.samplehold", lfoSampleHold },
    Icon { "lfo.sine", lfoSine },
    Icon { "lfo.smoothsquare", lfoSmoothSquare },
    Icon { "lfo.square", lfoSquare },
    Icon { "lfo.staircase", lfoStaircase },
    Icon { "lfo.triangle", lfoTriangle },
    Icon { "link", link },
    Icon { "list.bullet.rectangle", listBulletRectangle },
    Icon { "list.bullet.rectangle.fill", listBulletRectangleFill },
    Icon { "lock.fill", lockFill },
    Icon { "lock.open.fill", lockOpenFill },
    Icon { "macwindow.on.rectangle", macwindowOnRectangle },
    Icon { "message.fill", messageFill },
    Icon { "music.note", musicNote },
    Icon { "paintbrush.pointed.fill", paintbrushPointedFill },
    Icon { "pause.fill", pauseFill },
    Icon { "pencil", pencil },
    Icon { "photo.fill", photoFill },
    Icon { "play.fill", playFill },
    Icon { "play.rectangle.fill", playRectangleFill },
    Icon { "plus", plus },
    Icon { "power", power },
    Icon { "scribble", scribble },
    Icon { "shift", shift },
    Icon { "sparkles.tv.fill", sparklesTvFill },
    Icon { "square.fill", squareFill },
    Icon { "square.lefthalf.filled", squareLeftHalfFilled },
    Icon { "stop", stop },
    Icon { "stop.fill", stopFill },
    Icon { "trash", trash },
    Icon { "trash.fill", trashFill },
    Icon { "wand.and.stars.inverse", wandAndStarsInverse },
    Icon { "xmark", xmark },
    Icon { "xmark.circle.fill", xmarkCircleFill },
};

static_assert (std::is_sorted (icons.begin(), icons.end(), [] (const Icon& a, const Icon& b) { return a.name < b.name; }),
               "the icon table is kept in name order, so lookups can bisect it");
// Comparing neighbours is enough, because equal names stand side by side in a sorted table.
static_assert (std::adjacent_find (icons.begin(), icons.end(), [] (const Icon& a, const Icon& b) { return a.name == b.name; })
                   == icons.end(),
               "each icon name appears once");

// Copied from the table at compile time, so the list follows it in content and order, and the span
// that names() returns stays valid for the whole run.
constexpr auto iconNames = [] {
    std::array<std::string_view, icons.size()> result {};
    for (size_t i = 0; i < icons.size(); ++i)
        result[i] = icons[i].name;
    return result;
}();

const Icon* find (std::string_view symbolName) noexcept
{
    const auto it = std::lower_bound (icons.begin(), icons.end(), symbolName,
                                      [] (const Icon& icon, std::string_view name) { return icon.name < name; });
    // lower_bound gives the first name not less than the one sought, which may be another name or
    // the end. "arrow" lands on "arrow.clockwise" and so yields null.
    return it != icons.end() && it->name == symbolName ? &*it : nullptr;
}

// The stand-in for a missing icon: an outlined box with a question mark.
juce::Path missingIcon()
{
    IconGlyph g;
    g.stroke (rect (0.06f, 0.06f, 0.94f, 0.94f, 0.12f), fine);
    g.stroke (arc (0.5f, 0.38f, 0.15f, -0.45f * pi, 0.6f * pi), fine + 0.01f);
    // Starts at the angle where the hook's arc ends, so that hook and stem join without a break.
    g.stroke (polyline ({ onCircle (0.5f, 0.38f, 0.15f, 0.6f * pi), { 0.5f, 0.56f }, { 0.5f, 0.62f } }), fine + 0.01f);
    g.fill (circle (0.5f, 0.76f, 0.055f));
    return g.build();
}

} // namespace

bool has (std::string_view symbolName) noexcept { return find (symbolName) != nullptr; }

std::span<const std::string_view> names() noexcept { return iconNames; }

juce::Path path (std::string_view symbolName)
{
    const auto* icon = find (symbolName);
    return icon != nullptr ? icon->build() : juce::Path {};
}

void draw (juce::Graphics& g, std::string_view symbolName, juce::Rectangle<float> bounds, juce::Colour colour)
{
    if (bounds.isEmpty())
        return;
    auto shape = path (symbolName);
    auto area = bounds;
    if (shape.isEmpty())
    {
        shape = missingIcon();
        area = bounds.withSizeKeepingCentre (std::min (bounds.getWidth(), bounds.getHeight()) * 0.8f,
                                             std::min (bounds.getWidth(), bounds.getHeight()) * 0.8f);
    }
    g.setColour (colour);
    // Keeps the proportions, so a shape of 1 by 0.5 in a 20 by 20 area is drawn 20 by 10 and
    // centred.
    g.fillPath (shape, shape.getTransformToScaleToFit (area, true, juce::Justification::centred));
}

} // namespace qv::Icons
