#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/FloatSliderView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class MinMaxValue;

// The "Offset" slider of a range stage: a small, active value slider on its offset. Message thread.
class ColorOffsetView : public juce::Component
{
public:
    ColorOffsetView (std::shared_ptr<MinMaxValue> minMax, const ControlEnvironment& environment);

    FloatSliderView& slider() noexcept { return offsetSlider; }

    void resized() override;

private:
    std::shared_ptr<MinMaxValue> minMax;
    FloatSliderView offsetSlider;
};

} // namespace qv
