#include "ui/controls/BoolParameterView.h"

#include "ui/controls/QuorvelaLookAndFeel.h"
#include "values/BoolValue.h"

#include <algorithm>

namespace qv {

namespace {

std::unique_ptr<juce::ToggleButton> makeSwitch()
{
    auto toggle = std::make_unique<juce::ToggleButton>();
    toggle->setSize (static_cast<int> (QuorvelaLookAndFeel::switchWidth), ParameterWithLabel::contentHeight);
    return toggle;
}

} // namespace

BoolParameterView::BoolParameterView (std::string name, std::shared_ptr<BoolValue> parameter, std::function<void (bool)> callback)
    : value (std::move (parameter)),
      onChange (std::move (callback)),
      lastState (value->isOn()),
      row (std::move (name), false, makeSwitch()),
      button (static_cast<juce::ToggleButton&> (row.content()))
{
    addAndMakeVisible (row);
    button.setToggleState (lastState, juce::dontSendNotification);
    // The switch writes through the parameter's setter; the report comes from the parameter.
    button.onClick = [this] { value->setIsOn (button.getToggleState()); };
    observer.observe (*value, [this] { parameterChanged(); });
    setSize (std::min (maximumWidth, std::max (row.getWidth(), ParameterWithLabel::minimumWidth)), ParameterWithLabel::cellHeight);
}

void BoolParameterView::parameterChanged()
{
    const bool state = value->isOn();
    button.setToggleState (state, juce::dontSendNotification);
    // Announcements of an unchanged state are not changes.
    if (state == lastState)
        return;
    lastState = state;
    if (onChange)
        onChange (state);
}

void BoolParameterView::resized()
{
    const int width = std::min (maximumWidth, getWidth());
    row.setBounds (getLocalBounds().withSizeKeepingCentre (width, getHeight()));
}

} // namespace qv
