#pragma once

#include "ui/controls/Binding.h"
#include "ui/controls/ModelObserver.h"
#include "values/TimeSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class DropDownMenu;

// The "Source" picker of a clock: the six time sources by label, showing the bound one; choosing
// one sets it. Follows the binding. Message thread.
class TimeSourcePickerView final : public juce::Component
{
public:
    explicit TimeSourcePickerView (Binding<TimeSource> source);
    ~TimeSourcePickerView() override;

    DropDownMenu& menu() const noexcept { return *dropDown; }

    void resized() override;

private:
    void update();

    Binding<TimeSource> source;
    std::unique_ptr<DropDownMenu> dropDown;
    ModelObserver observer { *this };
};

} // namespace qv
