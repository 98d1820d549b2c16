/*
 * Wraps one float slider, bound both ways to a stage's offset, and stretches it over the
 * component.
 */
#include "ui/controls/ColorOffsetView.h"

#include "values/MinMaxValue.h"

namespace qv {

// minMax is declared before offsetSlider, so the binding reads the filled member, not the
// moved-from argument.
ColorOffsetView::ColorOffsetView (std::shared_ptr<MinMaxValue> stage, const ControlEnvironment& environment)
    : minMax (std::move (stage)),
      offsetSlider ("Offset", bindObserved<float> (minMax, &MinMaxValue::offset, &MinMaxValue::setOffset), true, environment, true)
{
    addAndMakeVisible (offsetSlider);
    setSize (std::max (offsetSlider.getWidth(), 96), std::max (offsetSlider.getHeight(), 24));
}

void ColorOffsetView::resized()
{
    offsetSlider.setBounds (getLocalBounds());
}

} // namespace qv
