#include "ui/controls/DragAndHideCursor.h"

namespace qv {
namespace {

// JUCE hides the cursor and keeps reporting movement past the screen's edges while unbounded
// movement is on; at the end the pointer goes back to where the drag began.
class JucePointerHider final : public PointerHider
{
public:
    void hide (const juce::MouseInputSource& source) override
    {
        if (source.canDoUnboundedMovement())
            source.enableUnboundedMouseMovement (true, false);
    }

    void release (const juce::MouseInputSource& source, juce::Point<float> screenPositionAtPress) override
    {
        if (! source.isUnboundedMouseMovementEnabled())
            return;
        source.enableUnboundedMouseMovement (false, false);
        juce::MouseInputSource (source).setScreenPosition (screenPositionAtPress);
    }
};

} // namespace

std::shared_ptr<PointerHider> PointerHider::juceHider()
{
    static const auto hider = std::make_shared<JucePointerHider>();
    return hider;
}

DragAndHideCursor::DragAndHideCursor (std::shared_ptr<PointerHider> pointerHider, DragReport dragReport, DragEnd dragEnd)
    : hider (std::move (pointerHider)), onDrag (std::move (dragReport)), onEnded (std::move (dragEnd))
{
    jassert (hider != nullptr);
}

DragAndHideCursor::~DragAndHideCursor()
{
    finish (false);
}

void DragAndHideCursor::mouseDown (const juce::MouseEvent& event)
{
    if (isDragging())
        finish (true);
    dragSource = event.source;
    pressScreenPosition = event.source.getScreenPosition();
    lastY = event.position.y;
    hider->hide (event.source);
    if (onDrag)
        onDrag (0.0);
}

void DragAndHideCursor::mouseDrag (const juce::MouseEvent& event)
{
    if (! isDragging())
        return;
    // Screen y grows downward; the controls count upward movement as positive.
    const auto delta = static_cast<double> (lastY - event.position.y);
    lastY = event.position.y;
    if (onDrag)
        onDrag (delta);
}

void DragAndHideCursor::mouseUp (const juce::MouseEvent&)
{
    finish (true);
}

void DragAndHideCursor::finish (bool notify)
{
    if (! isDragging())
        return;
    const auto source = *dragSource;
    dragSource.reset();
    hider->release (source, pressScreenPosition);
    if (notify && onEnded)
        onEnded();
}

} // namespace qv
