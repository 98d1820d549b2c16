#include "ui/controls/Timeline.h"

namespace qv {

Timeline::Timeline (juce::Component& component, int ticksPerSecond, Tick onTick, Condition runCondition)
    : juce::ComponentMovementWatcher (&component),
      owner (component),
      rate (ticksPerSecond),
      tick (std::move (onTick)),
      condition (std::move (runCondition))
{
    jassert (rate > 0 && tick != nullptr);
}

Timeline::~Timeline()
{
    stopTimer();
}

void Timeline::update()
{
    const bool wanted = owner.isShowing() && (condition == nullptr || condition());
    if (! wanted)
    {
        stopTimer();
        return;
    }
    if (isTimerRunning())
        return;
    // The first picture is current the moment it shows, not one interval later.
    tick();
    startTimerHz (rate);
}

void Timeline::timerCallback()
{
    tick();
}

} // namespace qv
