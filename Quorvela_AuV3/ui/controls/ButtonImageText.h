#pragma once

#include "ui/controls/StyledButton.h"

namespace qv {

// A symbol followed by a word on one line, in the style the caller chooses; clicking runs the
// action (view changes it causes take the program's standard animation). Message thread.
class ButtonImageText : public StyledButton
{
public:
    ButtonImageText (std::string text, std::string image, std::function<void()> fn, ButtonStyle style);

    const std::string& text() const noexcept { return label().text; }
    const std::string& image() const noexcept { return label().icon; }
};

} // namespace qv
