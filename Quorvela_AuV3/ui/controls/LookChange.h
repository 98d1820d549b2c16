#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace qv {

// The step of a drawing that is a pure function of its look: the newest look is always kept, and
// the drawing repaints only when it differs from the last by the look's own equality, which may
// leave out fields that alone never call for a redraw. Counts the redraws; returns whether it
// repainted. Message thread.
template <class Look>
bool adoptLook (juce::Component& drawing, Look& current, Look newLook, int& redraws)
{
    const bool differs = ! (newLook == current);
    current = std::move (newLook);
    if (! differs)
        return false;
    ++redraws;
    drawing.repaint();
    return true;
}

} // namespace qv
