/*
 * Draws a bound float as a bar with text and edits it by vertical drag. It has no child view: each
 * paint builds a new look from the binding and the stored text and flags, so a change needs only a
 * repaint to show. The drag's callbacks also pass its start, changes and end to the optional
 * action.
 */
#include "ui/controls/FloatSliderView.h"

namespace qv {

FloatSliderView::FloatSliderView (std::string label, Binding<float> binding, bool isSmall,
                                  const ControlEnvironment& environment, bool isActive, std::function<void (Action)> onAction)
    : text (std::move (label)),
      value (std::move (binding)),
      small (isSmall),
      active (isActive),
      action (std::move (onAction)),
      drag (environment.pointerHider, 1.0f,
            { .read = [this] { return value(); },
              .write = [this] (float next)
              {
                  value.set (next);
                  // A binding that cannot be observed does not tell the bar of its own change.
                  if (! value.observe)
                      repaint();
                  // Comes after value.set(), so the action runs once the binding has been given
                  // the new value.
                  tell (Action::changed);
              },
              .began = [this] { tell (Action::started); },
              .ended = [this] { tell (Action::ended); } })
{
    observer.repaintOn (value);
    setSize (160, StaticSliderView::heightFor (small));
}

void FloatSliderView::setText (std::string newText)
{
    // An equal text returns early, so setting the same text repeatedly costs no repaint.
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
    // Text padding is fixed to false and the override colour left empty; this bar offers no
    // setting for either.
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
    drag.report (verticalDelta);
}

void FloatSliderView::dragEnded()
{
    drag.end();
}

void FloatSliderView::tell (Action what)
{
    // The action is optional, and calling an empty std::function would throw.
    if (action)
        action (what);
}

} // namespace qv
