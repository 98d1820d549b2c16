#pragma once

#include "ui/controls/StyledButton.h"

namespace qv {

// A symbol alone, 12 x 12, dressed by an icon style; clicking runs the action (view changes the
// action causes take the program's standard animation where they animate). Message thread.
class ButtonImage : public StyledButton
{
public:
    ButtonImage (std::string image, ButtonIconStyle style, std::function<void()> fn);

    const std::string& image() const noexcept { return label().icon; }
};

} // namespace qv
