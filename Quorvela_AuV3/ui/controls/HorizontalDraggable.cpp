/*
 * Converts a value to a horizontal position and pointer travel back to a value. A press clears the
 * drag state, each mouse drag passes the whole travel since that press to dragChanged(), and the
 * release clears the state again.
 */
#include "ui/controls/HorizontalDraggable.h"

#include <algorithm>

namespace qv {

HorizontalDraggable::HorizontalDraggable (Binding<float> boundValue, double width, double offsetMod)
    : value (std::move (boundValue)), span (width), shift (offsetMod)
{
}

double HorizontalDraggable::position() const
{
    return span * static_cast<double> (value()) + shift;
}

bool HorizontalDraggable::dragChanged (juce::Point<float> travel)
{
    if (! dragging)
    {
        if (travel.getDistanceFromOrigin() < minimumDistance)
            return false;
        // Stays set until the drag ends, so moving back to within the minimum distance still
        // counts as dragging.
        dragging = true;
    }
    if (! dragStart.has_value())
    {
        dragStart = value();
        return false;
    }
    // Written as a negation so that a NaN width is turned away too, along with zero and negative
    // ones.
    if (! (span > 0.0))
        return false;

    // Start 0.5, width 200 and travel 40 give 0.5 + 40 / 200 = 0.7. Travel counts from the press,
    // so returning there restores 0.5, even after clamping.
    const double moved = static_cast<double> (*dragStart) + static_cast<double> (travel.x) / span;
    value.set (std::clamp (static_cast<float> (moved), 0.0f, 1.0f));
    return true;
}

void HorizontalDraggable::dragEnded() noexcept
{
    dragStart.reset();
    dragging = false;
}

void HorizontalDraggable::mouseDown (const juce::MouseEvent&)
{
    dragEnded();
}

void HorizontalDraggable::mouseDrag (const juce::MouseEvent& event)
{
    dragChanged (event.position - event.mouseDownPosition);
}

void HorizontalDraggable::mouseUp (const juce::MouseEvent&)
{
    dragEnded();
}

} // namespace qv
