/*
 * Hands the wake-ups of the process's main queue to JUCE's message loop, at once or after the
 * asked delay, where drainMainQueue pumps the queue. That function uses nothing of the bridge, so
 * a call still pending after the bridge's destruction does not touch it.
 */
#include "platform/juce/MainQueueBridge.h"

#include "platform/dispatch/MainQueue.h"

#include <juce_events/juce_events.h>

namespace qv {

namespace {

void drainMainQueue()
{
    MainQueue::shared().pump();
}

} // namespace

MainQueueBridge::MainQueueBridge()
{
    MainQueue::shared().setWaker ([] (std::chrono::milliseconds delay)
    {
        if (delay.count() <= 0)
            juce::MessageManager::callAsync (drainMainQueue);
        else
            juce::Timer::callAfterDelay (static_cast<int> (delay.count()), drainMainQueue);
    });
    // Work posted before the bridge existed.
    juce::MessageManager::callAsync (drainMainQueue);
}

MainQueueBridge::~MainQueueBridge()
{
    MainQueue::shared().setWaker ({});
}

} // namespace qv
