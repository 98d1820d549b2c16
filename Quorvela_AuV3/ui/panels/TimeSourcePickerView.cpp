/*
 * Connects a drop-down of time sources to a binding: choosing an item writes the source, and the
 * observer's update() shows the bound value and refits the width.
 */
#include "ui/panels/TimeSourcePickerView.h"

#include "ui/controls/DropDownMenu.h"

namespace qv {

TimeSourcePickerView::TimeSourcePickerView (Binding<TimeSource> boundSource) : source (std::move (boundSource))
{
    std::vector<DropDownMenu::Item> items;
    // Each action copies its source value, so it doesn't depend on the loop's reference when it
    // runs later.
    for (const auto& each : timeSourceCases)
        items.push_back ({ std::string (each.label), [this, value = each.source] { source.set (value); } });
    dropDown = std::make_unique<DropDownMenu> ("Source", "", false, std::move (items));
    addAndMakeVisible (*dropDown);
    observer.observe (source, [this] { update(); });
    update();
}

TimeSourcePickerView::~TimeSourcePickerView() = default;

void TimeSourcePickerView::update()
{
    dropDown->setSelection (std::string (label (source())));
    setSize (dropDown->getIdealWidth(), DropDownMenu::height);
    // Lays the menu out even when the size stayed the same, where setSize() would not.
    resized();
}

void TimeSourcePickerView::resized()
{
    dropDown->setBounds (getLocalBounds());
}

} // namespace qv
