#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace qv::testing {

// JUCE's message machinery for the whole test program, as a host has it.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }

    void TearDown() override
    {
        handlePostedMessages();
        initialiser.reset();
    }

private:
    // As an application's loop does before it quits: what a test left posted (a closed sheet on
    // its way out, a button's flash) is handled while JUCE's timers still exist, not destroyed
    // with the queue after them.
    static void handlePostedMessages()
    {
        auto handled = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! *handled && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

} // namespace qv::testing
