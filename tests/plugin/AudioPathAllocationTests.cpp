#include "plugin/HostBlockRenderer.h"

#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations made on the calling thread while counting is armed. This executable
// replaces the global allocation functions for that purpose only.
// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool countingArmed = false;
thread_local std::size_t allocationsSeen = 0;
} // namespace

void* operator new (std::size_t size)
{
    if (countingArmed)
        ++allocationsSeen;
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

namespace qv {
namespace {

TEST (AudioPath, RenderingHostBlocksMakesNoHeapAllocation)
{
    const auto unit = testing::makeAllocatedUnit (512);
    HostBlockRenderer renderer (*unit);
    renderer.prepare();
    testing::StereoBuffer block (2048, true);
    auto pointers = block.pointers();
    const std::uint8_t controlChange[] = { 0xB0, 7, 64 };
    const HostMidiEvent midi[] = { { 5, controlChange }, { 1500, controlChange } };

    // Parameter changes from the host arrive on the audio thread too.
    auto* fader = unit->parameterTree()->parameterWithIdentifier ("fader_1");

    countingArmed = true;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        fader->hostSetValue (static_cast<float> (cycle % 100));
        unit->setShouldBypassEffect (cycle % 2 == 0);
        renderer.process (pointers, 2048, midi);
    }
    countingArmed = false;

    EXPECT_EQ (allocationsSeen, 0u);
}

} // namespace
} // namespace qv
