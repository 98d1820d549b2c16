#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/StaticSliderView.h"
#include "ui/controls/VerticalValueDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

namespace qv {

// A value bar bound to a plain float, edited by vertical drag with the pointer hidden: each report
// adds its movement / 300, clamped to 0..1; the first report only marks the start. Tells the
// optional action when a drag starts, after each change, and when it ends. Repaints when the bound
// value changes anywhere. Message thread.
class FloatSliderView : public juce::Component
{
public:
    enum class Action
    {
        started,
        changed,
        ended
    };

    FloatSliderView (std::string text, Binding<float> value, bool small, const ControlEnvironment& environment,
                     bool active = true, std::function<void (Action)> action = {});

    void setText (std::string newText);
    void setActive (bool shouldBeActive);

    // The bar as drawn now.
    StaticSliderView::Look look() const;
    // Set while a drag is under way: the value at its start.
    std::optional<float> startDragValue() const noexcept { return drag.startValue(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // One drag report of the given vertical movement (upward positive), as the drag hands it on.
    void dragReport (double verticalDelta);
    void dragEnded();

private:
    void tell (Action what);

    std::string text;
    Binding<float> value;
    bool small;
    bool active;
    std::function<void (Action)> action;
    VerticalValueDrag drag;
    ModelObserver observer { *this };
};

} // namespace qv
