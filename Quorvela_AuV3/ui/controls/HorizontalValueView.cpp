/*
 * setLook stores a new look and asks for a repaint; paint then draws the background, the inset
 * fill and the outline in that order, from the stored look and the component's current size.
 */
#include "ui/controls/HorizontalValueView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {

namespace {
// The fill sits this far inside the background on every edge.
constexpr float fillInset = 2.0f;
}

HorizontalValueView::HorizontalValueView() : HorizontalValueView (Look {})
{
}

HorizontalValueView::HorizontalValueView (Look look) : current (std::move (look))
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

bool HorizontalValueView::setLook (Look newLook)
{
    if (newLook == current)
        return false;
    current = std::move (newLook);
    repaint();
    return true;
}

float HorizontalValueView::fillWidth (float offeredWidth, float value) noexcept
{
    // At a width of 100, a value of 0.5 gives 46 and 1.0 gives 96, while values up to 0.04 give 0
    // and paint then draws no fill.
    return std::max (offeredWidth * value - 2.0f * fillInset, 0.0f);
}

void HorizontalValueView::paint (juce::Graphics& g)
{
    // The meter keeps its own height, centred in whatever height the parent gives it.
    const auto width = static_cast<float> (getWidth());
    const auto height = std::min (static_cast<float> (current.height), static_cast<float> (getHeight()));
    const juce::Rectangle<float> bounds (0.0f, (static_cast<float> (getHeight()) - height) * 0.5f, width, height);

    g.setColour (Theme::named (NamedColour::bg));
    g.fillPath (layout::largeRoundedShape (bounds));

    if (const auto w = fillWidth (width, current.value); w > 0.0f)
    {
        const juce::Rectangle<float> fill (bounds.getX() + fillInset, bounds.getY() + fillInset, w,
                                           std::max (bounds.getHeight() - 2.0f * fillInset, 0.0f));
        g.setColour (Theme::sourceColour (current.source));
        g.fillPath (layout::insetRoundedShape (fill));
    }

    g.setColour (Theme::accent().withAlpha (0.5f));
    // A stroke is centred on its path, so pulling the path in by half the thickness keeps the 1
    // wide line within the bounds.
    g.strokePath (layout::largeRoundedShape (bounds.reduced (0.5f)), juce::PathStrokeType (1.0f));
}

} // namespace qv
