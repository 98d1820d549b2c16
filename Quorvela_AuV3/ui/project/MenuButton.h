#pragma once

#include "ui/controls/ButtonImage.h"
#include "ui/project/Popover.h"

#include <memory>

namespace qv {

// An ellipsis that opens and closes a menu in a pop-over: a click toggles it, a click outside or
// Escape closes it. What the menu holds comes from the subclass. Message thread.
class MenuButton : public ButtonImage
{
public:
    MenuButton();
    ~MenuButton() override;

    bool isMenuOpen() const noexcept { return menuOpen; }
    void setMenuOpen (bool open);

protected:
    // The menu's content, made at each opening.
    virtual std::unique_ptr<juce::Component> makeMenu() = 0;
    // The menu while open; null otherwise.
    juce::Component* openMenu() const noexcept { return popover.content(); }

private:
    bool menuOpen = false;
    Popover popover;
};

} // namespace qv
