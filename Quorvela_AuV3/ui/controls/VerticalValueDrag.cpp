/*
 * Turns vertical pointer movement into clamped writes of a value that lives behind the hooks.
 * Mouse events pass on to the cursor object, whose callbacks run report() and end().
 */
#include "ui/controls/VerticalValueDrag.h"

#include <algorithm>

namespace qv {

VerticalValueDrag::VerticalValueDrag (std::shared_ptr<PointerHider> hider, float dragMaximum, Hooks dragHooks)
    : hooks (std::move (dragHooks)),
      maximum (dragMaximum),
      cursor (std::move (hider), [this] (double delta) { report (delta); }, [this] { end(); })
{
    jassert (hooks.read != nullptr && hooks.write != nullptr);
}

void VerticalValueDrag::mouseDown (const juce::MouseEvent& event)
{
    pressPosition = event.position;
    movedSincePress = false;
    cursor.mouseDown (event);
}

void VerticalValueDrag::mouseDrag (const juce::MouseEvent& event)
{
    movedSincePress = movedSincePress || event.position != pressPosition;
    cursor.mouseDrag (event);
}

void VerticalValueDrag::mouseUp (const juce::MouseEvent& event)
{
    cursor.mouseUp (event);
    // A drag back to where it began moved, so it is no click.
    if (hooks.clicked && ! movedSincePress && ! event.mouseWasDraggedSinceMouseDown() && event.getNumberOfClicks() == 1)
        hooks.clicked();
}

void VerticalValueDrag::report (double verticalDelta)
{
    // The first report's movement is dropped.
    const auto delta = DragAndHideCursor::valueChange (verticalDelta);
    if (! start.has_value())
    {
        if (hooks.beginning)
            hooks.beginning();
        start = hooks.read();
        if (hooks.began)
            hooks.began();
        return;
    }
    // Each change builds on the value read now, so overshoot is not remembered: at 0.9 with
    // maximum 1, a delta of 0.2 writes 1, and turning back acts at once. The inner max keeps the
    // clamp's bounds in order.
    hooks.write (std::clamp (hooks.read() + delta, 0.0f, std::max (maximum, 0.0f)));
}

void VerticalValueDrag::end()
{
    if (hooks.ending)
        hooks.ending();
    start.reset();
    if (hooks.ended)
        hooks.ended();
}

} // namespace qv
