/*
 * Holds a caption's text and number and draws them as one line, repainting only when the number
 * differs.
 */
#include "ui/controls/RangeValueText.h"

#include "ui/controls/Theme.h"

#include <array>
#include <cstdio>

namespace qv {

RangeValueText::RangeValueText (std::string captionText, float value) : text (std::move (captionText)), number (value)
{
    setInterceptsMouseClicks (false, false);
}

void RangeValueText::setValue (float newValue)
{
    // Compares the full float, so 0.501 to 0.502 still repaints though both print as 0.50.
    if (newValue == number)
        return;
    number = newValue;
    repaint();
}

std::string RangeValueText::formatValue (float value)
{
    // The largest float needs 43 characters here with its sign, so 64 hold any finite value and
    // the terminator.
    std::array<char, 64> buffer {};
    std::snprintf (buffer.data(), buffer.size(), "%.2f", static_cast<double> (value));
    return buffer.data();
}

std::string RangeValueText::shownText() const
{
    return text + " " + formatValue (number);
}

void RangeValueText::paint (juce::Graphics& g)
{
    g.setColour (Theme::named (NamedColour::foreground).withAlpha (0.5f));
    g.setFont (Theme::font (TextStyle::caption, true));
    g.drawText (juce::String (shownText()), getLocalBounds(), juce::Justification::centred, true);
}

} // namespace qv
