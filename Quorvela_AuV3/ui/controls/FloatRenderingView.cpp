/*
 * Shows a parameter's displayed value as a knob, updated along two paths: the observer refreshes
 * the value, and the owner's setSource() refreshes the tint. Each copies the current look and
 * changes one field, so neither undoes the other.
 */
#include "ui/controls/FloatRenderingView.h"

#include "values/FloatValue.h"

namespace qv {

// The parameter must not be null: the knob's first look reads from it.
FloatRenderingView::FloatRenderingView (std::shared_ptr<FloatValue> value, std::optional<ParameterSource> source)
    : parameter (std::move (value)),
      knobView (KnobStaticView::Look { parameter->manValRender().value.get(), 0.0f, 1.0f, source, false, 135.0f })
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (knobView);
    observer.observe (parameter->manValRender().value, [this] { showValue(); });
    setSize (KnobStaticView::paddedSize, KnobStaticView::paddedSize);
}

bool FloatRenderingView::setSource (std::optional<ParameterSource> newSource)
{
    auto look = knobView.look();
    look.source = newSource;
    return knobView.setLook (look);
}

void FloatRenderingView::showValue()
{
    auto look = knobView.look();
    look.value = parameter->manValRender().value.get();
    knobView.setLook (look);
}

void FloatRenderingView::resized()
{
    knobView.setBounds (getLocalBounds());
}

} // namespace qv
