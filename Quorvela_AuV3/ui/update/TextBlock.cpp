/*
 * Lays the text out with word wrap in two places: setWidthAndFit() to find the height for a width,
 * and paint() to draw it at the component's current width. Both start from attributed(), so
 * measuring and drawing use the same font, wrapping and alignment.
 */
#include "ui/update/TextBlock.h"

#include <cmath>

namespace qv {

TextBlock::TextBlock (std::string text, juce::Font textFont, juce::Colour textColour, bool centre)
    : content (std::move (text)), font (std::move (textFont)), colour (textColour), centred (centre)
{
    setInterceptsMouseClicks (false, false);
}

juce::AttributedString TextBlock::attributed() const
{
    juce::AttributedString text;
    text.setJustification (centred ? juce::Justification::centredTop : juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (juce::String::fromUTF8 (content.c_str()), font, colour);
    return text;
}

void TextBlock::setWidthAndFit (int width)
{
    juce::TextLayout layout;
    layout.createLayout (attributed(), static_cast<float> (std::max (1, width)));
    // Rounded up so the last line is not cut: a layout 33.2 high gives a height of 34.
    setSize (width, static_cast<int> (std::ceil (layout.getHeight())));
}

void TextBlock::paint (juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout (attributed(), static_cast<float> (getWidth()));
    layout.draw (g, getLocalBounds().toFloat());
}

} // namespace qv
