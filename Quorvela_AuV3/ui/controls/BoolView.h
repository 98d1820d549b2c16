#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qv {

// A labelled switch bound to any boolean: a parameter cell whose content is a switch-style toggle
// without text. Switching writes the binding; a change made elsewhere moves the switch. Message
// thread.
class BoolView : public ParameterWithLabel
{
public:
    BoolView (std::string label, Binding<bool> isOn);

    juce::ToggleButton& toggle() noexcept { return button; }

    // A switch-style toggle without text, sized for a parameter cell's control area.
    static std::unique_ptr<juce::ToggleButton> makeSwitch();

private:
    Binding<bool> binding;
    juce::ToggleButton& button;
    ModelObserver observer { *this };
};

} // namespace qv
