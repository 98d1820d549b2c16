#pragma once

#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class BoolValue;

// The switch row of an on/off parameter, at most 64 wide and centred in what it is given. Tells
// the optional callback the new state after every change of the parameter, whether its own switch
// made it or something else (MIDI, a preset load). Message thread.
class BoolParameterView : public juce::Component
{
public:
    static constexpr int maximumWidth = 64;

    BoolParameterView (std::string name, std::shared_ptr<BoolValue> parameter, std::function<void (bool)> onChange = {});

    juce::ToggleButton& toggle() noexcept { return button; }
    ParameterWithLabel& cell() noexcept { return row; }

    void resized() override;

private:
    void parameterChanged();

    std::shared_ptr<BoolValue> value;
    std::function<void (bool)> onChange;
    bool lastState;
    ParameterWithLabel row;
    juce::ToggleButton& button;
    ModelObserver observer { *this };
};

} // namespace qv
