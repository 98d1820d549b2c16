/*
 * Keeps a combo box and a SelectValue's selection equal in both directions. A pick reaches the
 * value through the box's onChange; a change of the value comes back through the observer to
 * showSelection(), which sets the box without notifying, so the two cannot set each other off in a
 * loop.
 */
#include "ui/controls/SelectParameterView.h"

#include "values/SelectValue.h"

#include <algorithm>

namespace qv {

namespace {

// Item ids of a combo box start at 1; the item at index i carries id i + 1.
std::unique_ptr<juce::ComboBox> makePicker (const SelectValue& value)
{
    auto box = std::make_unique<juce::ComboBox>();
    const auto& options = value.options();
    for (std::size_t i = 0; i < options.size(); ++i)
        box->addItem (juce::String (options[i]), static_cast<int> (i) + 1);
    box->setSize (SelectParameterView::maximumPickerWidth, 24);
    return box;
}

} // namespace

// The parameter must not be null: the picker is built from it before it is moved into the member.
SelectParameterView::SelectParameterView (std::string name, std::shared_ptr<SelectValue> parameter, bool)
    : ParameterWithLabel (std::move (name), false, makePicker (*parameter)),
      value (std::move (parameter)),
      box (static_cast<juce::ComboBox&> (content()))
{
    showSelection();
    box.onChange = [this] {
        const int index = box.getSelectedItemIndex();
        // An index of -1 means no item is chosen, and a tag equal to the selection is not written
        // again.
        if (index >= 0 && tagOf (index) != value->selected().get())
            value->setSelected (tagOf (index));
    };
    observer.observe (value->selected(), [this] { showSelection(); });
}

void SelectParameterView::pick (int itemIndex)
{
    box.setSelectedItemIndex (itemIndex, juce::sendNotificationSync);
}

void SelectParameterView::showSelection()
{
    const auto selected = value->selected().get();
    const auto count = static_cast<std::int64_t> (value->options().size());
    // With three options, a stored 3 or -1 matches no item, and id 0 then clears the box.
    if (selected >= 0 && selected < count)
        box.setSelectedItemIndex (static_cast<int> (selected), juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}

} // namespace qv
