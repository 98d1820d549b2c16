/*
 * Checks two things a host does with the unit: running audio blocks through it in place, and
 * saving or restoring its parameters as JSON text. The renderer overwrites the caller's channel
 * pointers, and as the unit passes audio through unchanged, comparing with a copy taken beforehand
 * shows any lost or shifted sample. The state tests write through the parameter tree or the text
 * and then read back from the JSON or from the kernel.
 */
#include "plugin/HostBlockRenderer.h"
#include "plugin/HostState.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/Json.h"

#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST (HostBlockRenderer, BlocksLongerThanTheFrameLimitPassThroughInCycles)
{
    // With 256 frames per cycle, 1000 frames need at least four cycles, such as three full ones
    // and a last of 232. The MIDI events at 10, 700 and 999 are spread over the block, the last on
    // its final frame.
    const auto unit = testing::makeAllocatedUnit (256);
    HostBlockRenderer renderer (*unit);
    renderer.prepare();

    testing::StereoBuffer block (1000, true);
    const auto original = block.channels;
    const std::uint8_t noteOn[] = { 0x90, 60, 100 };
    const HostMidiEvent midi[] = { { 10, noteOn }, { 700, noteOn }, { 999, noteOn } };

    auto pointers = block.pointers();
    EXPECT_EQ (renderer.process (pointers, 1000, midi), AudioUnitStatus::noErr);
    EXPECT_EQ (block.channels, original);
}

TEST (HostBlockRenderer, WithoutPreparationTheBlockKeepsItsInput)
{
    const auto unit = testing::makeAllocatedUnit();
    HostBlockRenderer renderer (*unit);
    testing::StereoBuffer block (64, true);
    const auto original = block.channels;
    auto pointers = block.pointers();
    EXPECT_EQ (renderer.process (pointers, 64), AudioUnitStatus::uninitialized);
    EXPECT_EQ (block.channels, original);
}

TEST (HostState, SavesEveryValueByIdentifierInTreeOrder)
{
    const auto unit = testing::makeAllocatedUnit();
    unit->parameterTree()->parameterWithIdentifier ("fader_1")->setValue (50.0f);

    const auto state = parseJson (saveHostState (*unit));
    const auto& parameters = state.at ("parameters");
    ASSERT_EQ (parameters.size(), 35u);
    // The first key tells tree order from sorted order, which would put "color" first.
    EXPECT_EQ (parameters.begin().key(), "mod3_1");
    EXPECT_EQ (parameters.at ("fader_1"), 50.0);
    EXPECT_EQ (parameters.at ("fader_2"), 100.0);
}

TEST (HostState, RestoreClampsIgnoresUnknownAndKeepsMissing)
{
    const auto unit = testing::makeAllocatedUnit();
    unit->parameterTree()->parameterWithIdentifier ("speed")->setValue (33.0f);

    // 150 is clamped to 100 and -3 to 0, the unknown key is skipped, and "speed", which the text
    // leaves out, keeps its 33.
    restoreHostState (*unit, R"({"parameters": {"fader_1": 150, "fader_2": -3, "mod1_1": 12.5, "no_such": 7}})");
    const auto& kernel = unit->kernel();
    EXPECT_EQ (kernel.getParameter (0), 100.0f);
    EXPECT_EQ (kernel.getParameter (1), 0.0f);
    EXPECT_EQ (kernel.getParameter (9), 12.5f);
    EXPECT_EQ (kernel.getParameter (33), 33.0f);
}

TEST (HostState, TextThatIsNoStateThrowsAndChangesNothing)
{
    const auto unit = testing::makeAllocatedUnit();
    unit->parameterTree()->parameterWithIdentifier ("fader_1")->setValue (20.0f);

    // The last text names a valid fader_2 before a fader_1 too large for a float. Since fader_2
    // must still read 100 afterwards, the whole text has to be checked before the first value is
    // stored.
    for (const auto* text : { "", "not json", "[]", R"({"values": {}})", R"({"parameters": {"fader_1": "loud"}})",
                              R"({"parameters": {"fader_2": 1, "fader_1": 1e300}})" })
    {
        EXPECT_THROW (restoreHostState (*unit, text), DecodingError) << text;
        EXPECT_EQ (unit->kernel().getParameter (0), 20.0f) << text;
        EXPECT_EQ (unit->kernel().getParameter (1), 100.0f) << text;
    }
}

} // namespace
} // namespace qv
