/*
 * Draws a knob from a plain look value, holding no state beyond the current look and its redraw
 * count. The constructors fix the padded size and setLook stores each new look; paint then hands
 * the stored look and the accent found around the component to the static draw, which can also be
 * called without an instance. Ring, value arc and pointer share one start angle, so the three stay
 * aligned.
 */
#include "ui/controls/KnobStaticView.h"

#include "ui/controls/AccentStyle.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/LookChange.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {
namespace {

constexpr float pointerCornerRadius = 2.0f;
constexpr float ringOpacity = 0.1f;

float radians (float degrees) noexcept
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

// JUCE measures arcs clockwise from 12 o'clock; the ring starts at 3 o'clock.
float ringStart (const KnobStaticView::Look& look) noexcept
{
    return juce::MathConstants<float>::halfPi + radians (look.rotationOffset);
}
} // namespace

KnobStaticView::KnobStaticView() : KnobStaticView (Look {})
{
}

KnobStaticView::KnobStaticView (Look look) : current (std::move (look))
{
    setInterceptsMouseClicks (false, false);
    setSize (paddedSize, paddedSize);
}

bool KnobStaticView::setLook (Look newLook)
{
    // A change of rotationOffset alone is stored but asks for no repaint; it shows at the next
    // one.
    return adoptLook (*this, current, std::move (newLook), redraws);
}

// With value 0.5 and offset 135, the ring starts at 90 + 135 = 225 degrees and the pointer adds
// 135, giving 360: straight up.
float KnobStaticView::pointerAngle (const Look& look) noexcept
{
    return ringStart (look) + radians (look.value * sweepDegrees);
}

void KnobStaticView::draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Look& look, juce::Colour accent)
{
    const auto side = std::min ({ knobSize, bounds.getWidth(), bounds.getHeight() });
    // At this size or below the radius would be zero or negative. A full 28 point knob gets a
    // radius of 12.5.
    if (side <= strokeWidth)
        return;
    const auto square = bounds.withSizeKeepingCentre (side, side);
    const auto centre = square.getCentre();
    // The stroke lies on the circle, so the circle stands in by half its width.
    const auto radius = (side - strokeWidth) * 0.5f;
    const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    const auto start = ringStart (look);

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, start + radians (sweepDegrees), true);
    g.setColour (Theme::system (SystemColour::gray).withAlpha (ringOpacity));
    g.strokePath (ring, stroke);

    const auto end = pointerAngle (look);
    // At value 0 the arc has no length, so only the ring and pointer are drawn.
    if (end != start)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        g.setColour (Theme::sourceColour (look.source, accent));
        g.strokePath (arc, stroke);
    }

    // Half the knob long from the centre to the ring, pointing at 3 o'clock before it is turned.
    const auto length = side * 0.5f;
    const juce::Rectangle<float> pointer (centre.x, centre.y - strokeWidth * 0.5f, length, strokeWidth);
    auto shape = layout::roundedRectangle (pointer, pointerCornerRadius);
    // The shape already lies a quarter turn past 12 o'clock, so that quarter comes off: an end of
    // 360 degrees turns it by 270.
    shape.applyTransform (juce::AffineTransform::rotation (end - juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
}

void KnobStaticView::paint (juce::Graphics& g)
{
    draw (g, getLocalBounds().toFloat(), current, AccentStyle::of (*this));
}

} // namespace qv
