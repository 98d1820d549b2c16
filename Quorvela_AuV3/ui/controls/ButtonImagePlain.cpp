/*
 * Draws a lone symbol as a button and runs a stored action on click, looking up the inherited
 * colour at each paint.
 */
#include "ui/controls/ButtonImagePlain.h"

#include "ui/controls/Icons.h"
#include "ui/controls/OptionalColorModifier.h"

namespace qv {

ButtonImagePlain::ButtonImagePlain (std::string image, std::function<void()> fn)
    : juce::Button (juce::String::fromUTF8 (image.c_str())), symbol (std::move (image)), action (std::move (fn))
{
    setSize (symbolSize, symbolSize);
}

void ButtonImagePlain::setImage (std::string image)
{
    if (image == symbol)
        return;
    symbol = std::move (image);
    // paintButton does not draw this text; it is kept equal to the symbol's name.
    setButtonText (juce::String::fromUTF8 (symbol.c_str()));
    repaint();
}

void ButtonImagePlain::paintButton (juce::Graphics& g, bool, bool)
{
    // A larger component keeps the symbol centred at its fixed size.
    const auto frame = getLocalBounds().toFloat().withSizeKeepingCentre (symbolSize, symbolSize);
    Icons::draw (g, symbol, frame, inheritedForeground (*this));
}

void ButtonImagePlain::clicked()
{
    if (action)
        action();
}

} // namespace qv
