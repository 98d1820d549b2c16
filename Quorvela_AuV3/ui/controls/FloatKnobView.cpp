/*
 * Edits and draws a bound float as a labelled knob. Mouse events go to the drag helper, which
 * reads the binding and writes new values to it. The new value then reaches the knob's look
 * through showValue(), called by the observer or, for a binding that cannot be observed, by the
 * write itself.
 */
#include "ui/controls/FloatKnobView.h"

#include "ui/controls/KnobStaticView.h"
#include "ui/controls/ParameterWithLabel.h"

namespace qv {

FloatKnobView::FloatKnobView (std::string label, Binding<float> binding, const ControlEnvironment& environment)
    : name (std::move (label)),
      value (std::move (binding)),
      drag (environment.pointerHider, 1.0f,
            { .read = [this] { return value(); },
              .write = [this] (float next)
              {
                  value.set (next);
                  // A binding that cannot be observed does not tell the knob of its own change.
                  if (! value.observe)
                      showValue();
              } })
{
    auto knobView = std::make_unique<KnobStaticView> (KnobStaticView::Look { value(), 0.0f, 1.0f, std::nullopt, false, 135.0f });
    // The raw pointer is taken before the move, because the cell receives the knob on the next
    // line and knobView is empty after that.
    knob = knobView.get();
    cell = std::make_unique<ParameterWithLabel> (name, false, std::move (knobView));
    // The whole cell takes the drag.
    cell->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*cell);
    observer.observe (value, [this] { showValue(); });
    setSize (width, ParameterWithLabel::cellHeight);
}

FloatKnobView::~FloatKnobView() = default;

const KnobStaticView& FloatKnobView::knobView() const noexcept
{
    return *knob;
}

void FloatKnobView::showValue()
{
    // Works on a copy of the current look, so the fields other than the value keep what the
    // constructor gave them.
    auto look = knob->look();
    look.value = value();
    knob->setLook (look);
}

void FloatKnobView::paint (juce::Graphics&) {}

void FloatKnobView::resized()
{
    cell->setBounds (getLocalBounds());
}

void FloatKnobView::mouseDown (const juce::MouseEvent& event)
{
    drag.mouseDown (event);
}

void FloatKnobView::mouseDrag (const juce::MouseEvent& event)
{
    drag.mouseDrag (event);
}

void FloatKnobView::mouseUp (const juce::MouseEvent& event)
{
    drag.mouseUp (event);
}

void FloatKnobView::dragReport (double verticalDelta)
{
    drag.report (verticalDelta);
}

void FloatKnobView::dragEnded()
{
    drag.end();
}

} // namespace qv
