#pragma once

#include "plugin/state/MouseManager.h"
#include "ui/controls/DragAndHideCursor.h"

#include <functional>
#include <memory>

namespace qv {

// The pointer hider of an instance's windows: a control's drag takes the mouse manager's hold,
// which hides the pointer and holds it once for the drag, and its end gives the hold back, as does
// the manager's release monitor or the control going away. JUCE's unbounded mouse movement does
// the holding; tests make their own holds. Message thread.
class ManagedPointerHider final : public PointerHider
{
public:
    using HoldFactory = std::function<std::unique_ptr<MouseManager::PointerHold> (const juce::MouseInputSource&)>;

    explicit ManagedPointerHider (std::shared_ptr<MouseManager> manager, HoldFactory makeHold = juceHold);

    void hide (const juce::MouseInputSource& source) override;
    void release (const juce::MouseInputSource& source, juce::Point<float> screenPositionAtPress) override;

    const std::shared_ptr<MouseManager>& mouseManager() const noexcept { return manager; }

    // Unbounded movement without a cursor while the source's button is down; at its end the
    // pointer goes back to where the hold began.
    static std::unique_ptr<MouseManager::PointerHold> juceHold (const juce::MouseInputSource& source);

private:
    std::shared_ptr<MouseManager> manager;
    HoldFactory makeHold;
};

} // namespace qv
