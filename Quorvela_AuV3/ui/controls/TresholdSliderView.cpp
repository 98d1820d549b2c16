/*
 * Draws an input level against a threshold and lets the pointer move that threshold. The threshold
 * lives behind the binding and the level in input; refresh() compares both with shown, the pair
 * last handed to the painter, and repaints on a difference. paint() reads shown alone, so a change
 * to either value becomes visible only through refresh().
 */
#include "ui/controls/TresholdSliderView.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {

// With width 200, t 0.5 and input 0.75, the level spans 2 to 152, the part above spans 102 to 152
// and the handle starts at 100. An input at or below t gives the middle bar zero width, which
// paint() skips.
TresholdSliderView::Geometry TresholdSliderView::geometry (float width, float t, float inputValue) noexcept
{
    const auto h = static_cast<float> (height);
    return {
        { levelShift, 0.0f, std::max (0.0f, inputValue * width), h },
        { std::max (0.0f, t * width + levelShift), 0.0f, std::max (0.0f, (inputValue - t) * width), h },
        { t * width, 0.0f, handleWidth, h },
    };
}

// shown is initialised by calling treshold, so treshold must stay declared before it.
TresholdSliderView::TresholdSliderView (Binding<float> tresholdBinding, float inputValue)
    : treshold (std::move (tresholdBinding)), input (inputValue), shown { treshold(), inputValue }
{
    setSize (200, height);
}

void TresholdSliderView::setInputValue (float newInputValue)
{
    input = newInputValue;
    refresh();
}

bool TresholdSliderView::refresh()
{
    const Look now { treshold(), input };
    if (now == shown)
        return false;
    shown = now;
    repaint();
    return true;
}

void TresholdSliderView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto bars = geometry (bounds.getWidth(), shown.treshold, shown.inputValue);

    g.setColour (Theme::named (NamedColour::bg));
    g.fillPath (layout::roundedRectangle (bounds, cornerRadius));

    g.setColour (Theme::system (SystemColour::gray).withAlpha (0.3f));
    g.fillPath (layout::roundedRectangle (bars.level, cornerRadius));

    if (bars.aboveTreshold.getWidth() > 0.0f)
    {
        g.setColour (Theme::system (SystemColour::yellow));
        g.fillPath (layout::roundedRectangle (bars.aboveTreshold, cornerRadius));
        g.setColour (Theme::windowBackground());
        g.strokePath (layout::roundedRectangle (bars.aboveTreshold.reduced (0.5f), cornerRadius), juce::PathStrokeType (1.0f));
    }

    g.setColour (Theme::accent());
    g.fillPath (layout::roundedRectangle (bars.handle, handleRadius));
}

void TresholdSliderView::setFromPointer (float x)
{
    // Leaves before dividing by a zero width. Otherwise x 50 of 200 sets 0.25, and a drag past
    // either end sets 0 or 1.
    const auto width = static_cast<float> (getWidth());
    if (! (width > 0.0f))
        return;
    treshold.set (std::clamp (x / width, 0.0f, 1.0f));
    refresh();
}

void TresholdSliderView::mouseDown (const juce::MouseEvent& event)
{
    setFromPointer (event.position.x);
}

void TresholdSliderView::mouseDrag (const juce::MouseEvent& event)
{
    setFromPointer (event.position.x);
}

} // namespace qv
