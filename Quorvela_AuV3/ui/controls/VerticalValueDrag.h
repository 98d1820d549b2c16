#pragma once

#include "ui/controls/DragAndHideCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The edit of a value by vertical drag with the pointer hidden, shared by the knobs and value bars.
// The press only keeps the start value; each later report adds movement / 300 to the value as it
// is then, clamps it to 0..maximum (to 0 when the maximum is below 0) and writes it. A release of
// a single click with no movement since the press is a click. The owning control forwards its
// mouse-down, -drag and -up here and says through the hooks where the value lives. Message thread.
class VerticalValueDrag
{
public:
    // What the drag does to its control. read and write are required, the others optional.
    struct Hooks
    {
        // The value now: kept as the start at the press, and the base of each change.
        std::function<float()> read;
        // Takes each new value, already clamped.
        std::function<void (float)> write;
        // A drag begins: called before the start value is read, and again once it is kept.
        std::function<void()> beginning;
        std::function<void()> began;
        // A drag ends: called while the start value is still kept, and again once it is cleared.
        std::function<void()> ending;
        std::function<void()> ended;
        // A single click without movement.
        std::function<void()> clicked;
    };

    VerticalValueDrag (std::shared_ptr<PointerHider> hider, float maximum, Hooks hooks);

    VerticalValueDrag (const VerticalValueDrag&) = delete;
    VerticalValueDrag& operator= (const VerticalValueDrag&) = delete;

    // Set while a drag is under way: the value at its start.
    std::optional<float> startValue() const noexcept { return start; }

    void mouseDown (const juce::MouseEvent& event);
    void mouseDrag (const juce::MouseEvent& event);
    void mouseUp (const juce::MouseEvent& event);

    // One report of the given vertical movement (upward positive); the first only marks the start.
    void report (double verticalDelta);
    // The drag is over: the start value is cleared.
    void end();

private:
    Hooks hooks;
    float maximum;
    std::optional<float> start;
    juce::Point<float> pressPosition;
    bool movedSincePress = false;
    // Last, so that its reports never reach a drag that is partly gone.
    DragAndHideCursor cursor;
};

} // namespace qv
