/*
 * Offers clock rates in a drop-down and through hidden key-command buttons, both writing to one
 * binding. The constructor builds a menu item and a button for each offered rate from the same
 * action. A change of the binding comes back through update(), which shows the new rate and fits
 * the picker to the menu's ideal width.
 */
#include "ui/panels/TimeMultiplierPicker.h"

#include "ui/controls/ButtonShortcutView.h"
#include "ui/controls/DropDownMenu.h"

namespace qv {

std::string TimeMultiplierPicker::itemText (TimeMultiplier rate)
{
    // U+2303 (the Control sign) and U+21E7 (the Shift sign).
    return label (rate) + " \xe2\x8c\x83\xe2\x87\xa7" + std::string (keyEquivalent (rate));
}

TimeMultiplierPicker::TimeMultiplierPicker (Binding<TimeMultiplier> boundMultiplier) : multiplier (std::move (boundMultiplier))
{
    std::vector<DropDownMenu::Item> items;
    for (const auto rate : timeMultiplierPickerCases)
    {
        // The rate is captured by value because the action outlives the loop pass; the menu item
        // and the button each keep a copy.
        const auto choose = [this, rate] { multiplier.set (rate); };
        items.push_back ({ itemText (rate), choose });
        // Behind the menu and never seen: only its key command counts.
        auto& key = *keys.emplace_back (std::make_unique<ButtonShortcutView> ("", keyEquivalent (rate).front(), true, true, choose));
        key.setAlpha (0.0f);
        key.setInterceptsMouseClicks (false, false);
        key.setWantsKeyboardFocus (false);
        addAndMakeVisible (key);
    }
    dropDown = std::make_unique<DropDownMenu> ("Time", "", false, std::move (items));
    addAndMakeVisible (*dropDown);
    observer.observe (multiplier, [this] { update(); });
    update();
}

TimeMultiplierPicker::~TimeMultiplierPicker() = default;

void TimeMultiplierPicker::update()
{
    dropDown->setSelection (label (multiplier()));
    setSize (dropDown->getIdealWidth(), DropDownMenu::height);
    // Called directly because setSize() skips it when the new label leaves the size unchanged.
    resized();
}

void TimeMultiplierPicker::resized()
{
    for (auto& key : keys)
        key->setBounds (getLocalBounds());
    dropDown->setBounds (getLocalBounds());
}

} // namespace qv
