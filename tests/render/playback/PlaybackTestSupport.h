#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/media/MediaTestFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>

namespace qv::testing {

// JUCE's message machinery for the whole test program, as a host has it.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

using Rgb = std::array<std::uint8_t, 3>;

// frames × 64 × 36 of one colour, at 30 fps.
inline void writeSolidClip (const std::filesystem::path& file, Rgb colour, int frames = 15)
{
    auto opened = VideoRecordingWriter::open (file, { 64, 36, 30, "libx264" }, static_cast<std::size_t> (frames));
    ASSERT_TRUE (std::holds_alternative<std::unique_ptr<VideoRecordingWriter>> (opened));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 64 * 36; ++i)
        bytes.insert (bytes.end(), { colour[0], colour[1], colour[2], 255 });
    auto& writer = *std::get<0> (opened);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ (writer.push (64, 36, bytes), VideoRecordingWriter::Handover::queued);
    ASSERT_FALSE (writer.finish());
}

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
