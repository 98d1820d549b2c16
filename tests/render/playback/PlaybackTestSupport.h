#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/media/MediaTestFiles.h"
#include "support/JuceEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>

namespace qv::testing {

using Rgb = SolidColour;

inline bool isNear (juce::Colour colour, Rgb expected, int tolerance = 12)
{
    return std::abs (colour.getRed() - expected[0]) <= tolerance && std::abs (colour.getGreen() - expected[1]) <= tolerance
        && std::abs (colour.getBlue() - expected[2]) <= tolerance;
}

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

} // namespace qv::testing
