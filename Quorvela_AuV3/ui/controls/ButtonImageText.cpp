/*
 * Packs a word and a symbol into one label and hands it to StyledButton.
 */
#include "ui/controls/ButtonImageText.h"

namespace qv {

ButtonImageText::ButtonImageText (std::string text, std::string image, std::function<void()> fn, ButtonStyle style)
    : StyledButton (ButtonLabel { std::move (text), std::move (image) }, style, std::move (fn))
{
}

} // namespace qv
