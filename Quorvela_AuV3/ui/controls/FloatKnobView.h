#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/VerticalValueDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class KnobStaticView;
class ParameterWithLabel;

// A labelled knob bound to a plain float, 48 wide in its parameter cell, edited by vertical drag
// with the pointer hidden (movement / 300, clamped to 0..1). Repaints when the bound value
// changes anywhere. Message thread.
class FloatKnobView : public juce::Component
{
public:
    static constexpr int width = 48;

    FloatKnobView (std::string name, Binding<float> value, const ControlEnvironment& environment);
    ~FloatKnobView() override;

    // The knob as drawn now.
    const KnobStaticView& knobView() const noexcept;

    std::optional<float> startDragValue() const noexcept { return drag.startValue(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    void dragReport (double verticalDelta);
    void dragEnded();

private:
    void showValue();

    std::string name;
    Binding<float> value;
    VerticalValueDrag drag;
    std::unique_ptr<ParameterWithLabel> cell;
    KnobStaticView* knob = nullptr;
    ModelObserver observer { *this };
};

} // namespace qv
