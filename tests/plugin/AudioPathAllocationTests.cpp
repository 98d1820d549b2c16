/*
 * Renders 200 large host blocks with parameter changes, bypass switches and MIDI events, and
 * requires that none of it allocates heap memory, since an allocation can stall the audio thread.
 */
#include "plugin/HostBlockRenderer.h"

#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include "support/CountingAllocator.h"

namespace qv {
namespace {

TEST (AudioPath, RenderingHostBlocksMakesNoHeapAllocation)
{
    // The unit takes at most 512 frames, so a host block of 2048 needs at least four render
    // cycles.
    const auto unit = testing::makeAllocatedUnit (512);
    HostBlockRenderer renderer (*unit);
    renderer.prepare();
    testing::StereoBuffer block (2048, true);
    auto pointers = block.pointers();
    const std::uint8_t controlChange[] = { 0xB0, 7, 64 };
    const HostMidiEvent midi[] = { { 5, controlChange }, { 1500, controlChange } };

    // Parameter changes from the host arrive on the audio thread too.
    auto* fader = unit->parameterTree()->parameterWithIdentifier ("fader_1");

    // Counting starts here, after the setup, which is free to allocate.
    const testing::ScopedAllocationCount counting;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        fader->hostSetValue (static_cast<float> (cycle % 100));
        unit->setShouldBypassEffect (cycle % 2 == 0);
        renderer.process (pointers, 2048, midi);
    }

    EXPECT_EQ (counting.allocations(), 0u);
}

} // namespace
} // namespace qv
