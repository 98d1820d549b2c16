/*
 * Checks how the helper cuts a render cycle into segments at the times of its events. A recording
 * kernel takes the place of the real one and turns each call into a line of text, so a case can
 * state the expected calls and their order as plain strings. Each case gives event offsets, from
 * which the test builds a linked event list and runs one cycle starting at sample time 1000.
 */
#include "plugin/AUProcessHelper.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace qv {
namespace {

// Records what the helper asks of its kernel: segments by offset into the cycle, and events
// with the time at which they were handled.
struct RecordingKernel
{
    // Must point to the first input channel before the cycle runs, because process finds its
    // offset as a pointer difference from it, counted in samples.
    const float* cycleStart = nullptr;
    std::vector<std::string> calls;

    void handleOneEvent (AUEventSampleTime now, const AURenderEvent& event)
    {
        calls.push_back ("event " + std::to_string (event.parameterAddress) + " at " + std::to_string (now));
    }

    void process (std::span<const float* const> inputs, std::span<float* const> outputs, AUEventSampleTime now,
                  AUAudioFrameCount frames)
    {
        EXPECT_EQ (inputs.size(), outputs.size());
        calls.push_back ("process " + std::to_string (inputs[0] - cycleStart) + "+" + std::to_string (frames) + " at "
                         + std::to_string (now));
    }
};

// The name also becomes the test's name, so it has to be unique and made of letters and digits.
struct SplitCase
{
    const char* name;
    AUAudioFrameCount frames;
    std::vector<AUEventSampleTime> eventOffsets; // relative to the cycle's start time, 1000
    std::vector<std::string> expected;
};

// Found by GoogleTest through the argument's namespace; failures then show the case's name.
void PrintTo (const SplitCase& split, std::ostream* stream)
{
    *stream << split.name;
}

class EventSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P (EventSplitTest, SplitsTheCycleAtEventTimes)
{
    const auto& split = GetParam();
    constexpr AUEventSampleTime start = 1000;

    std::vector<float> left (1024), right (1024);
    AudioBufferList list;
    list.numberBuffers = 2;
    list.buffers[0].data = left.data();
    list.buffers[1].data = right.data();

    // Sized once before linking, since growing the vector later would leave the next pointers
    // dangling. The index serves as the address, which identifies each event in the recorded
    // calls.
    std::vector<AURenderEvent> events (split.eventOffsets.size());
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        events[i].eventSampleTime = start + split.eventOffsets[i];
        events[i].parameterAddress = i;
        events[i].next = i + 1 < events.size() ? &events[i + 1] : nullptr;
    }

    RecordingKernel kernel;
    kernel.cycleStart = left.data();
    AUProcessHelper<RecordingKernel> helper (kernel, 2, 2);
    // The same list is input and output, so the cycle runs in place.
    helper.processWithEvents (list, list, AudioTimeStamp { static_cast<double> (start), 0 }, split.frames,
                              events.empty() ? nullptr : events.data());

    EXPECT_EQ (kernel.calls, split.expected);
}

// With events at 50, 50 and 300, the first segment has 50 frames, both early events follow at
// 1050, then come 250 frames, the third event and the remaining 512 - 300 = 212. An event at -20
// is handled at 1000, and one at 600 at 1512, the cycle's end, with no empty segment after it. A
// cycle of no frames handles no events either.
INSTANTIATE_TEST_SUITE_P (Cases, EventSplitTest, ::testing::Values (
    SplitCase { "NoEventsOneSegment", 512, {}, { "process 0+512 at 1000" } },
    SplitCase { "EventAfter100", 512, { 100 },
                { "process 0+100 at 1000", "event 0 at 1100", "process 100+412 at 1100" } },
    SplitCase { "EventBeforeTheCycleAppliesFirst", 512, { -20 }, { "event 0 at 1000", "process 0+512 at 1000" } },
    SplitCase { "EventAtTheStart", 512, { 0 }, { "event 0 at 1000", "process 0+512 at 1000" } },
    SplitCase { "EventsAtOneTimeHandledTogether", 512, { 50, 50, 300 },
                { "process 0+50 at 1000", "event 0 at 1050", "event 1 at 1050", "process 50+250 at 1050",
                  "event 2 at 1300", "process 300+212 at 1300" } },
    SplitCase { "EventPastTheEndIsClampedToIt", 512, { 600 }, { "process 0+512 at 1000", "event 0 at 1512" } },
    SplitCase { "EmptyCycleDoesNothing", 0, { 10 }, {} }),
    [] (const ::testing::TestParamInfo<SplitCase>& param) { return std::string (param.param.name); });

} // namespace
} // namespace qv
