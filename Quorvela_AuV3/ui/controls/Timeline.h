#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv {

// A refresh at a fixed rate for what the model does not announce (levels the render thread
// writes, a spinner's turn), running only while its component is on screen: it ticks once and
// starts when the component and all its parents show in a window, and stops when any of them is
// hidden, the component leaves the window or goes away. An optional condition narrows it further.
// A member of the component; message thread.
class Timeline final : private juce::Timer, private juce::ComponentMovementWatcher
{
public:
    using Tick = std::function<void()>;
    using Condition = std::function<bool()>;

    Timeline (juce::Component& component, int ticksPerSecond, Tick tick, Condition condition = {});
    ~Timeline() override;

    Timeline (const Timeline&) = delete;
    Timeline& operator= (const Timeline&) = delete;

    bool isRunning() const noexcept { return isTimerRunning(); }
    // Starts or stops as the component's showing state and the condition now say; call it after
    // the condition changed.
    void update();

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void timerCallback() override;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }

    juce::Component& owner;
    int rate;
    Tick tick;
    Condition condition;
};

} // namespace qv
