/*
 * Keeps a switch and an on/off parameter in step. A click only writes the parameter; its
 * announcement runs parameterChanged, which moves the switch and tells the callback, so clicks and
 * outside changes share one path. lastState holds the last known state and filters out repeats.
 */
#include "ui/controls/BoolParameterView.h"

#include "ui/controls/BoolView.h"
#include "values/BoolValue.h"

#include <algorithm>

namespace qv {

BoolParameterView::BoolParameterView (std::string name, std::shared_ptr<BoolValue> parameter, std::function<void (bool)> callback)
    : value (std::move (parameter)),
      onChange (std::move (callback)),
      lastState (value->isOn()),
      row (std::move (name), false, BoolView::makeSwitch()),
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
    // Set without a notification, as one would count as a click and write the parameter again.
    button.setToggleState (state, juce::dontSendNotification);
    // Announcements of an unchanged state are not changes.
    if (state == lastState)
        return;
    // Stored before the callback runs, so a callback that changes the parameter again is compared
    // with the new state.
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
