#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"
#include "values/TimeMultiplier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class ButtonShortcutView;
class DropDownMenu;

// The "Time" picker of a clock's rate: every rate but "N/A" by its padded label with its key
// command (Ctrl+Shift and the rate's key), showing the bound rate; choosing one, or pressing its
// key command while the picker shows, sets it. Follows the binding. Message thread.
class TimeMultiplierPicker final : public juce::Component
{
public:
    explicit TimeMultiplierPicker (Binding<TimeMultiplier> multiplier);
    ~TimeMultiplierPicker() override;

    DropDownMenu& menu() const noexcept { return *dropDown; }
    // The invisible key-command buttons, one per offered rate in menu order.
    const std::vector<std::unique_ptr<ButtonShortcutView>>& shortcuts() const noexcept { return keys; }

    // The menu item's text of a rate: its padded label, a blank, then the Control and Shift signs
    // and the key.
    static std::string itemText (TimeMultiplier multiplier);

    void resized() override;

private:
    void update();

    Binding<TimeMultiplier> multiplier;
    std::unique_ptr<DropDownMenu> dropDown;
    std::vector<std::unique_ptr<ButtonShortcutView>> keys;
    ModelObserver observer { *this };
};

} // namespace qv
