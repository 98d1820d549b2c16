/*
 * Draws one range bar and keeps it in step with two bound limits and two live numbers. The four
 * numbers are held as one snapshot: update() reads the bindings again and, only on a difference,
 * stores the snapshot, moves the handles and repaints, so paint() works from the snapshot and not
 * from the bindings. A drag on either handle comes back through update() with the live numbers
 * unchanged. barBounds() gives the bar's rectangle to painting, caption and handles alike, so they
 * stay aligned.
 */
#include "ui/controls/RangeAdjustValueView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace qv {

// At width 200 with min 0.25, max 0.75 and active 0.5 this gives a = 50, b = 100 and c = 50. A
// live value below the minimum, or a maximum below the minimum, clamps its length to 0, which
// paint() takes as nothing to draw.
RangeAdjustValueView::Geometry RangeAdjustValueView::geometry (float width, const Look& look) noexcept
{
    return {
        std::max (0.0f, width * look.minValue),
        std::max (0.0f, width * (look.maxValue - look.minValue)),
        std::max (0.0f, width * (look.activeValue - look.minValue)),
    };
}

// The bindings are copied and read before they are moved into the handles. This rests on the
// declaration order of the members: the two bindings, the snapshot, the caption, then the handles.
RangeAdjustValueView::RangeAdjustValueView (Binding<float> minValue, Binding<float> maxValue, float inputValue,
                                            float activeValue, std::string text, int height)
    : minBinding (minValue),
      maxBinding (maxValue),
      shown { minValue(), maxValue(), inputValue, activeValue },
      valueText (std::move (text), activeValue),
      lower (std::move (minValue), "Min", minOffset),
      upper (std::move (maxValue), "Max", maxOffset)
{
    addAndMakeVisible (valueText);
    addAndMakeVisible (lower);
    addAndMakeVisible (upper);
    lower.onDragChange = [this] { update (shown.inputValue, shown.activeValue); };
    upper.onDragChange = [this] { update (shown.inputValue, shown.activeValue); };
    setSize (leadingRoom + minimumBarWidth + trailingRoom, height);
}

RangeAdjustValueView::Look RangeAdjustValueView::readLook (float inputValue, float activeValue) const
{
    return { minBinding(), maxBinding(), inputValue, activeValue };
}

bool RangeAdjustValueView::update (float inputValue, float activeValue)
{
    const auto now = readLook (inputValue, activeValue);
    if (now == shown)
        return false;
    shown = now;
    valueText.setValue (activeValue);
    placeHandles();
    repaint();
    return true;
}

juce::Rectangle<float> RangeAdjustValueView::barBounds() const
{
    // A component narrower than the 16 + 24 of handle room gets an empty bar, not a negative
    // width.
    const auto width = std::max (0, getWidth() - leadingRoom - trailingRoom);
    return { static_cast<float> (leadingRoom), 0.0f, static_cast<float> (width), static_cast<float> (getHeight()) };
}

void RangeAdjustValueView::paint (juce::Graphics& g)
{
    const auto bar = barBounds();
    const float width = bar.getWidth();
    const auto lengths = geometry (width, shown);
    const auto barAt = [&bar] (float x, float w) { return juce::Rectangle<float> (bar.getX() + x, bar.getY(), w, bar.getHeight()); };

    g.setColour (Theme::named (NamedColour::bg));
    g.fillPath (layout::roundedRectangle (bar, cornerRadius));

    g.setColour (Theme::system (SystemColour::gray).withAlpha (0.3f));
    g.fillPath (layout::roundedRectangle (barAt (0.0f, std::max (0.0f, width * shown.inputValue)), cornerRadius));

    if (lengths.c > 0.0f)
    {
        const auto live = barAt (lengths.a, lengths.c);
        g.setGradientFill (juce::ColourGradient::horizontal (Theme::named (NamedColour::accentDark), live.getX(),
                                                             Theme::accent(), live.getRight()));
        g.fillPath (layout::roundedRectangle (live, cornerRadius));
    }

    const juce::PathStrokeType stroke (outlineWidth);
    g.setColour (Theme::system (SystemColour::gray).withAlpha (0.5f));
    // The inset of half the stroke, 0.4, keeps the whole 0.8 outline inside the bar.
    g.strokePath (layout::roundedRectangle (bar.reduced (outlineWidth / 2.0f), cornerRadius), stroke);

    if (lengths.b > 0.0f)
    {
        g.setColour (Theme::accent());
        g.strokePath (layout::roundedRectangle (barAt (lengths.a, lengths.b).reduced (outlineWidth / 2.0f), cornerRadius), stroke);
    }
}

// Runs on each resize and each changed look, since a handle's place depends on both the bar's
// width and its value.
void RangeAdjustValueView::placeHandles()
{
    const auto bar = barBounds();
    for (auto* handle : { &lower, &upper })
    {
        auto& drag = handle->draggable();
        drag.setWidth (bar.getWidth());
        const auto x = bar.getX() + static_cast<float> (drag.position());
        handle->setBounds (static_cast<int> (std::lround (x)), 0, RangeHandlerView::hitWidth, getHeight());
    }
}

void RangeAdjustValueView::resized()
{
    valueText.setBounds (barBounds().toNearestInt());
    placeHandles();
}

} // namespace qv
