#include "plugin/state/MouseManager.h"

namespace qv {

MouseManager::~MouseManager()
{
    endHold();
    removeMonitors();
}

void MouseManager::handleMouseUp()
{
    endHold();
}

bool MouseManager::beginHold (const HoldMaker& makeHold)
{
    // A hold left behind by a drag the toolkit ended without telling its control.
    if (hold != nullptr && ! hold->isHolding())
        endHold();
    if (hold != nullptr || makeHold == nullptr)
        return false;
    hold = makeHold();
    return hold != nullptr;
}

void MouseManager::endHold()
{
    // Cleared before the hold goes, so a monitor it wakes finds nothing to end.
    auto ending = std::move (hold);
    ending.reset();
}

void MouseManager::setMonitors (std::unique_ptr<EventMonitor> dragMonitor, std::unique_ptr<EventMonitor> upMonitor)
{
    localEvent = std::move (dragMonitor);
    localUpEvent = std::move (upMonitor);
}

void MouseManager::removeMonitors()
{
    localEvent.reset();
    localUpEvent.reset();
}

} // namespace qv
