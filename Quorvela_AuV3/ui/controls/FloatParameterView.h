#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class FloatValue;

// The knob control of a modulatable float parameter, 52 wide: the knob of its displayed value
// tinted by its source, in a parameter cell outlined while it is the selected parameter, with the
// mapping badge over its lower edge. Vertical drag edits it (movement / 300, clamped to 0..max),
// a double click resets it, a single click opens or closes its inspector panel (not on a group's
// master knob). Message thread.
class FloatParameterView : public juce::Component
{
public:
    static constexpr int width = 52;

    FloatParameterView (std::optional<std::string> name, std::shared_ptr<FloatValue> parameter, bool isGroupMaster,
                        float max, ControlEnvironment environment);
    ~FloatParameterView() override;

    const std::shared_ptr<FloatValue>& parameter() const noexcept { return value; }
    // True while this parameter is the one in the inspector.
    bool isSelected() const;
    // Set while a drag is under way: the input value at its start.
    std::optional<float> startDragValue() const noexcept;

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void dragReport (double verticalDelta);
    void dragEnded();
    // The single click: closes the panel when selected, opens it at this control otherwise.
    void tapped();

private:
    class Impl;
    std::optional<std::string> name;
    std::shared_ptr<FloatValue> value;
    bool isGroupMaster;
    float max;
    ControlEnvironment environment;
    std::unique_ptr<Impl> impl;
};

} // namespace qv
