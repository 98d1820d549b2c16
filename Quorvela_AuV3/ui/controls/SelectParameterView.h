#pragma once

#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterWithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace qv {

class SelectValue;

// The row of a choice parameter: a compact picker of its options in their order, item i tagged
// i, at most 96 wide, in a parameter cell. Picking an item writes its tag as the selection; a
// selection made elsewhere moves the picker. Message thread.
class SelectParameterView : public ParameterWithLabel
{
public:
    static constexpr int maximumPickerWidth = 96;

    SelectParameterView (std::string name, std::shared_ptr<SelectValue> parameter, bool isSelected = false);

    juce::ComboBox& picker() noexcept { return box; }
    // The tag of the picker's item at an index, as the selection stores it.
    static std::int64_t tagOf (int itemIndex) noexcept { return itemIndex; }
    // Picks the item at the index, as choosing it from the picker does.
    void pick (int itemIndex);

private:
    void showSelection();

    std::shared_ptr<SelectValue> value;
    juce::ComboBox& box;
    ModelObserver observer { *this };
};

} // namespace qv
