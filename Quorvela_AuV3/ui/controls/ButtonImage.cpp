/*
 * Passes an icon-only label, its text left empty, to StyledButton.
 */
#include "ui/controls/ButtonImage.h"

namespace qv {

ButtonImage::ButtonImage (std::string image, ButtonIconStyle style, std::function<void()> fn)
    : StyledButton (ButtonLabel { {}, std::move (image) }, style, std::move (fn))
{
}

} // namespace qv
