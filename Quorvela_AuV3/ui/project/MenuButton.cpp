/*
 * Toggles a pop-over menu on each click; the pop-over's callback clears menuOpen, so that the next
 * click opens a fresh menu.
 */
#include "ui/project/MenuButton.h"

namespace qv {

MenuButton::MenuButton()
    : ButtonImage ("ellipsis", ButtonIconStyle { false, false, false, false }, [this] { setMenuOpen (! menuOpen); }),
      popover (*this, [this] { menuOpen = false; })
{
    setSize (getIdealWidth(), getIdealHeight());
}

MenuButton::~MenuButton()
{
    popover.close();
}

void MenuButton::setMenuOpen (bool open)
{
    menuOpen = open;
    if (open)
        popover.show (makeMenu());
    else
        popover.close();
}

} // namespace qv
