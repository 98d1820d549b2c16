#pragma once

#include "platform/dispatch/MainQueue.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>

namespace qv::testing {

// Runs the main queue and JUCE's message loop (timers, async calls) until done holds or the
// time is up; returns done.
inline bool runMessagesUntil (const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        MainQueue::shared().pump();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

inline void runMessagesFor (std::chrono::milliseconds time)
{
    runMessagesUntil ([] { return false; }, time);
}

// Runs the message loop until every message posted before this call has been handled (JUCE
// handles them in order): what a button's triggerClick() posts, for one.
inline bool runPostedMessages (std::chrono::milliseconds timeout = std::chrono::seconds (10))
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return runMessagesUntil ([handled] { return *handled; }, timeout);
}

} // namespace qv::testing
