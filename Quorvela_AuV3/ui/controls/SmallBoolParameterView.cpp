/*
 * Shows a shared on/off value as a chip and flips it on a click. The chip keeps no copy of the
 * state: paintButton reads the value each time, and the observer asks for a repaint when it
 * changes. Measuring and painting use the same font, gap and margins, so the name fits at the
 * ideal width.
 */
#include "ui/controls/SmallBoolParameterView.h"

#include "ui/controls/Icons.h"
#include "ui/controls/LayoutConstants.h"
#include "ui/controls/Theme.h"
#include "values/BoolValue.h"

#include <cmath>

namespace qv {

namespace {

juce::Font nameFont()
{
    return Theme::font (TextStyle::caption, true);
}

float iconSize()
{
    return std::ceil (nameFont().getHeight());
}

} // namespace

SmallBoolParameterView::SmallBoolParameterView (std::string nameToShow, std::shared_ptr<BoolValue> parameter,
                                                std::function<void (bool)> callback)
    : juce::Button (juce::String (nameToShow)),
      name (std::move (nameToShow)),
      value (std::move (parameter)),
      onChange (std::move (callback))
{
    // The value is dereferenced here and in every paint, so the parameter must not be null.
    observer.repaintOn (*value);
    setSize (getIdealWidth(), getIdealHeight());
}

const char* SmallBoolParameterView::iconName (bool isOn) noexcept
{
    return isOn ? "checkmark.circle.fill" : "circle";
}

int SmallBoolParameterView::getIdealWidth() const
{
    const auto textWidth = nameFont().getStringWidthFloat (juce::String (name));
    // A name 40.3 wide with an icon of 13 gives 40.3 + 8 + 13 = 61.3, rounded up to 62, plus 8 of
    // margins: 70.
    return static_cast<int> (std::ceil (textWidth + static_cast<float> (spacing) + iconSize())) + 2 * inset;
}

int SmallBoolParameterView::getIdealHeight() const
{
    return static_cast<int> (std::ceil (std::max (nameFont().getHeight(), iconSize()))) + 2 * inset;
}

void SmallBoolParameterView::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = value->isOn();
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = layout::roundedRectangle (bounds, cornerRadius);

    g.saveState();
    g.reduceClipRegion (shape);
    // The tint above is half transparent, so this black base keeps the parent's colours from
    // showing through.
    g.fillAll (juce::Colours::black);
    g.setColour ((on ? Theme::accent() : Theme::named (NamedColour::bgSecondary)).withAlpha (0.5f));
    g.fillPath (shape);

    auto content = bounds.reduced (static_cast<float> (inset));
    const float icon = iconSize();
    const float textWidth = content.getWidth() - icon - static_cast<float> (spacing);
    // In a chip too narrow for both, the text area stops at zero rather than going negative.
    const auto textArea = content.removeFromLeft (std::max (0.0f, textWidth));
    g.setColour (Theme::named (NamedColour::foreground));
    g.setFont (nameFont());
    g.drawText (juce::String (name), textArea, juce::Justification::centredLeft, true);

    const auto iconArea = content.removeFromRight (icon).withSizeKeepingCentre (icon, icon);
    Icons::draw (g, iconName (on), iconArea, Theme::named (NamedColour::foreground).withAlpha (on ? 1.0f : 0.5f));

    g.setColour (on ? Theme::accent() : Theme::system (SystemColour::gray));
    // Inset by half the line width so that the clip does not cut off the outer half of the stroke.
    g.strokePath (layout::roundedRectangle (bounds.reduced (outlineWidth / 2.0f), cornerRadius), juce::PathStrokeType (outlineWidth));
    g.restoreState();
}

void SmallBoolParameterView::clicked()
{
    // The state comes from the value, not from the button's own toggle state. The value is set
    // before the callback runs, so the callback already finds it updated.
    const bool newState = ! value->isOn();
    value->setIsOn (newState);
    if (onChange)
        onChange (newState);
}

} // namespace qv
