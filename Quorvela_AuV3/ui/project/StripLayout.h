#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv {

// A component that lays out a row of cards whose widths follow the lists inside it: a list that
// grew or shrank asks the nearest one around it to lay out again, which asks the next one out.
class StripLayout
{
public:
    virtual ~StripLayout() = default;
    virtual void stripChanged() = 0;

    // Tells the nearest strip around the component.
    static void changedAround (juce::Component& component)
    {
        if (auto* strip = component.findParentComponentOfClass<StripLayout>())
            strip->stripChanged();
    }
};

} // namespace qv
