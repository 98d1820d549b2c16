#pragma once

#include "ui/controls/ButtonStyles.h"

namespace qv {

// The commands of the editor's pop-over menus: a symbol and a word in the colour they inherit,
// with no background.
inline ButtonStyle menuCommandStyle()
{
    return ButtonIconStyle { false, false, false, true };
}

} // namespace qv
