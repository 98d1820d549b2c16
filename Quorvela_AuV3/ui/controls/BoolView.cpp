/*
 * Joins a switch to a boolean binding: a click writes the toggle's new state, and an announced
 * change reads the binding back into the toggle.
 */
#include "ui/controls/BoolView.h"

#include "ui/controls/QuorvelaLookAndFeel.h"

#include <memory>

namespace qv {

std::unique_ptr<juce::ToggleButton> BoolView::makeSwitch()
{
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setSize (static_cast<int> (QuorvelaLookAndFeel::switchWidth), ParameterWithLabel::contentHeight);
    return toggle;
}

BoolView::BoolView (std::string label, Binding<bool> isOn)
    : ParameterWithLabel (std::move (label), false, makeSwitch()),
      binding (std::move (isOn)),
      button (static_cast<juce::ToggleButton&> (content()))
{
    button.setToggleState (binding(), juce::dontSendNotification);
    button.onClick = [this] { binding.set (button.getToggleState()); };
    // The silent update keeps an outside change from firing onClick and being written back to the
    // binding.
    observer.observe (binding, [this] { button.setToggleState (binding(), juce::dontSendNotification); });
}

} // namespace qv
