/*
 * Hides the pointer during a drag by tying JUCE's unbounded mouse mode to an object's lifetime.
 * hide passes the shared manager a way to make a hold, and release tells it to end the hold;
 * destroying a JucePointerHold puts the pointer back where it was at the start.
 */
#include "ui/controls/ManagedPointerHider.h"

namespace qv {
namespace {

class JucePointerHold final : public MouseManager::PointerHold
{
public:
    explicit JucePointerHold (const juce::MouseInputSource& heldSource)
        : source (heldSource), pressPosition (heldSource.getScreenPosition())
    {
        // A source without unbounded movement, such as touch, is left alone, and the destructor
        // then returns early.
        if (source.canDoUnboundedMovement())
            source.enableUnboundedMouseMovement (true, false);
    }

    ~JucePointerHold() override
    {
        if (! source.isUnboundedMouseMovementEnabled())
            return;
        source.enableUnboundedMouseMovement (false, false);
        // Set after unbounded mode ends, so the press position is the one that stays.
        source.setScreenPosition (pressPosition);
    }

    bool isHolding() const override { return source.isDragging(); }

private:
    juce::MouseInputSource source;
    juce::Point<float> pressPosition;
};

} // namespace

ManagedPointerHider::ManagedPointerHider (std::shared_ptr<MouseManager> mouseManager, HoldFactory holdFactory)
    : manager (std::move (mouseManager)), makeHold (std::move (holdFactory))
{
    jassert (manager != nullptr && makeHold != nullptr);
}

void ManagedPointerHider::hide (const juce::MouseInputSource& source)
{
    // The source is captured by reference, so this callback must not be kept beyond the call.
    manager->beginHold ([this, &source] { return makeHold (source); });
}

void ManagedPointerHider::release (const juce::MouseInputSource&, juce::Point<float>)
{
    manager->endHold();
}

std::unique_ptr<MouseManager::PointerHold> ManagedPointerHider::juceHold (const juce::MouseInputSource& source)
{
    return std::make_unique<JucePointerHold> (source);
}

} // namespace qv
