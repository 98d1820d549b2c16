#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Hides the pointer and holds it for the length of a drag, and gives it back. The program uses
// JUCE's unbounded mouse movement; tests put a recording fake in its place. Message thread.
class PointerHider
{
public:
    virtual ~PointerHider() = default;

    // The drag of this source has begun: hide the pointer and detach it from the mouse.
    virtual void hide (const juce::MouseInputSource& source) = 0;
    // Show the pointer again where the drag began.
    virtual void release (const juce::MouseInputSource& source, juce::Point<float> screenPositionAtPress) = 0;

    // JUCE's own: unbounded mouse movement without a visible cursor.
    static std::shared_ptr<PointerHider> juceHider();
};

// The vertical drag with a hidden, held pointer that knobs and value sliders are edited by. The
// owning component forwards its mouse-down, -drag and -up to it. Each report hands onDrag the
// vertical movement since the last report in points, upward positive: the press itself reports 0,
// so a drag's first report never changes a value. The pointer stays hidden from the press until
// the button is released, and is given back if the owner goes away mid-drag. Message thread.
class DragAndHideCursor
{
public:
    using DragReport = std::function<void (double verticalDelta)>;
    using DragEnd = std::function<void()>;

    // The travel in points that sweeps a value's whole range of 0 to 1.
    static constexpr double pointsPerRange = 300.0;
    // The change of a 0-to-1 value for one report's vertical movement.
    static float valueChange (double verticalDelta) noexcept
    {
        return static_cast<float> (verticalDelta / pointsPerRange);
    }

    DragAndHideCursor (std::shared_ptr<PointerHider> hider, DragReport onDrag, DragEnd onEnded);
    // Gives the pointer back when a drag is under way; onEnded is not called then.
    ~DragAndHideCursor();

    DragAndHideCursor (const DragAndHideCursor&) = delete;
    DragAndHideCursor& operator= (const DragAndHideCursor&) = delete;

    void mouseDown (const juce::MouseEvent& event);
    void mouseDrag (const juce::MouseEvent& event);
    void mouseUp (const juce::MouseEvent& event);

    bool isDragging() const noexcept { return dragSource.has_value(); }

private:
    void finish (bool notify);

    std::shared_ptr<PointerHider> hider;
    DragReport onDrag;
    DragEnd onEnded;
    std::optional<juce::MouseInputSource> dragSource;
    juce::Point<float> pressScreenPosition;
    float lastY = 0.0f;
};

} // namespace qv
