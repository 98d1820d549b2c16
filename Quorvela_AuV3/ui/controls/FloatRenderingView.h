#pragma once

#include "ui/controls/KnobStaticView.h"
#include "ui/controls/ModelObserver.h"
#include "values/ParameterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qv {

class FloatValue;

// The knob of the value a parameter displays, tinted by the source it is mapped to. It follows
// only the displayed value, so per-frame publications redraw just this knob, and only when the
// knob drawn changes. Takes no mouse input. Message thread.
class FloatRenderingView : public juce::Component
{
public:
    FloatRenderingView (std::shared_ptr<FloatValue> parameter, std::optional<ParameterSource> source);

    // Returns whether the knob was redrawn.
    bool setSource (std::optional<ParameterSource> newSource);

    const KnobStaticView& knob() const noexcept { return knobView; }

    void resized() override;

private:
    void showValue();

    std::shared_ptr<FloatValue> parameter;
    KnobStaticView knobView;
    ModelObserver observer { *this };
};

} // namespace qv
