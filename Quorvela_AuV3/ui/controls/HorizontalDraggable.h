#pragma once

#include "ui/controls/Binding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qv {

// Places a control horizontally at width x value + offsetMod and turns horizontal drags on it
// into changes of that 0..1 value. The control forwards its mouse events here. A drag starts once
// the pointer has moved at least 1 point from the press; its first report only records the value,
// each later one sets the recorded value plus the travel since the press / width, clamped to 0..1.
// Message thread.
class HorizontalDraggable
{
public:
    static constexpr float minimumDistance = 1.0f;

    HorizontalDraggable (Binding<float> value, double width, double offsetMod);

    void setWidth (double newWidth) noexcept { span = newWidth; }
    double width() const noexcept { return span; }
    double offsetMod() const noexcept { return shift; }

    // The control's left edge in its parent: width x value + offsetMod.
    double position() const;

    // A report of the drag: the pointer's travel since the press, in points. Gives whether the
    // value was written.
    bool dragChanged (juce::Point<float> travel);
    void dragEnded() noexcept;

    // Set while a drag is under way: the value at its start.
    std::optional<float> startDragValue() const noexcept { return dragStart; }
    // Whether the pointer has moved far enough since the press to count as a drag.
    bool isDragging() const noexcept { return dragging; }

    // Mouse forwarding from the control.
    void mouseDown (const juce::MouseEvent& event);
    void mouseDrag (const juce::MouseEvent& event);
    void mouseUp (const juce::MouseEvent& event);

private:
    Binding<float> value;
    double span;
    double shift;
    std::optional<float> dragStart;
    bool dragging = false;
};

} // namespace qv
