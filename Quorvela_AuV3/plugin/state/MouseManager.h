#pragma once

#include <functional>
#include <memory>

namespace qv {

// The mouse state of an instance's windows that the drag-to-adjust controls share: the vertical
// movement of the last left-button drag anywhere in those windows, and the hold of a control's
// drag on the pointer (hidden and held in place while it lasts). The hold is an object the
// interface makes; destroying it shows the pointer and gives it back to the mouse, so hide and
// show always come in pairs, whichever ends the drag first: the control's own end, a left-button
// release anywhere, or the control going away. The event monitors the interface installs are
// kept here and removed when the manager goes. One per plug-in instance, made by the global state;
// main thread.
class MouseManager final
{
public:
    // Hides the pointer and holds it for a drag while it lives.
    class PointerHold
    {
    public:
        virtual ~PointerHold() = default;
        // False once the drag it was made for is over without the hold being ended.
        virtual bool isHolding() const = 0;
    };

    // A monitor of the windows' mouse events; destroying it removes it.
    class EventMonitor
    {
    public:
        virtual ~EventMonitor() = default;
    };

    using HoldMaker = std::function<std::unique_ptr<PointerHold>()>;

    MouseManager() = default;
    // Gives the pointer back, then removes the monitors.
    ~MouseManager();

    MouseManager (const MouseManager&) = delete;
    MouseManager& operator= (const MouseManager&) = delete;

    // The last drag's vertical movement, negated: moving up gives a positive delta.
    double delta() const noexcept { return lastDelta; }
    // A control's drag holds the pointer.
    bool isPressed() const noexcept { return hold != nullptr; }

    // The drag monitor's report: a left-button drag moved the pointer by deltaY (screen y grows
    // downward).
    void handleDrag (double deltaY) noexcept { lastDelta = -deltaY; }
    // The release monitor's report: a left button went up. Ends a hold under way; nothing else.
    void handleMouseUp();

    // A control's drag moved: takes the hold the maker makes unless one is under way (the pointer
    // hides once per drag). A hold whose drag is over already is given back first. Returns
    // whether this call took the hold.
    bool beginHold (const HoldMaker& makeHold);
    // The control's drag ended: gives the pointer back when a hold is under way.
    void endHold();

    // The monitors of the window now on screen, replacing (and so removing) earlier ones.
    void setMonitors (std::unique_ptr<EventMonitor> dragMonitor, std::unique_ptr<EventMonitor> upMonitor);
    void removeMonitors();
    bool hasMonitors() const noexcept { return localEvent != nullptr && localUpEvent != nullptr; }

private:
    std::unique_ptr<EventMonitor> localEvent;
    std::unique_ptr<EventMonitor> localUpEvent;
    double lastDelta = 0.0;
    std::unique_ptr<PointerHold> hold;
};

} // namespace qv
