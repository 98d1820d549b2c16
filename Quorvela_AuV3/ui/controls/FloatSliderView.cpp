#include "ui/controls/FloatSliderView.h"

#include <algorithm>

namespace qv {

FloatSliderView::FloatSliderView (std::string label, Binding<float> binding, bool isSmall,
                                  const ControlEnvironment& environment, bool isActive, std::function<void (Action)> onAction)
    : text (std::move (label)),
      value (std::move (binding)),
      small (isSmall),
      active (isActive),
      action (std::move (onAction)),
      drag (environment.pointerHider, [this] (double delta) { dragReport (delta); }, [this] { dragEnded(); })
{
    observer.repaintOn (value);
    setSize (160, StaticSliderView::heightFor (small));
}

void FloatSliderView::setText (std::string newText)
{
    if (newText == text)
        return;
    text = std::move (newText);
    repaint();
}

void FloatSliderView::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    repaint();
}

StaticSliderView::Look FloatSliderView::look() const
{
    return { value(), text, active, false, small, std::nullopt };
}

void FloatSliderView::paint (juce::Graphics& g)
{
    StaticSliderView::draw (g, getLocalBounds().toFloat(), look());
}

void FloatSliderView::mouseDown (const juce::MouseEvent& event)
{
    drag.mouseDown (event);
}

void FloatSliderView::mouseDrag (const juce::MouseEvent& event)
{
    drag.mouseDrag (event);
}

void FloatSliderView::mouseUp (const juce::MouseEvent& event)
{
    drag.mouseUp (event);
}

void FloatSliderView::dragReport (double verticalDelta)
{
    const auto delta = DragAndHideCursor::valueChange (verticalDelta);
    if (! dragStart.has_value())
    {
        // The press only marks the start; it never moves the value.
        dragStart = value();
        if (action)
            action (Action::started);
        return;
    }
    value.set (std::clamp (value() + delta, 0.0f, 1.0f));
    // A binding that cannot be observed does not tell the bar of its own change.
    if (! value.observe)
        repaint();
    if (action)
        action (Action::changed);
}

void FloatSliderView::dragEnded()
{
    dragStart.reset();
    if (action)
        action (Action::ended);
}

} // namespace qv
