// The audio path against a plain copy: one 512-frame stereo block through the unit, as a
// host hands it over, side by side with memcpy of the same buffers; the same block with MIDI
// events and host automation of parameters; and the heap allocations the audio path makes per
// block, with and without them (there must be none).

#include "plugin/HostBlockRenderer.h"
#include "plugin/ParameterSpecs.h"

#include "support/CountingAllocator.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t blockFrames = 512;

struct StereoBlock
{
    std::vector<float> left = std::vector<float> (blockFrames, 0.25f);
    std::vector<float> right = std::vector<float> (blockFrames, -0.25f);
    float* channels[2] = { left.data(), right.data() };
};

std::shared_ptr<qv::Quorvela_AuV3AudioUnit> makeUnit()
{
    auto unit = std::make_shared<qv::Quorvela_AuV3AudioUnit> (qv::Quorvela_AuV3AudioUnit::ownDescription);
    unit->setupParameterTree (std::make_shared<qv::AUParameterTree> (qv::buildParameterNodes (qv::quorvelaParameterTreeSpec().children)));
    unit->setMaximumFramesToRender (1024);
    if (unit->allocateRenderResources())
        std::abort();
    return unit;
}

// The analyser drains the unit's audio tap off the audio thread, a few dozen times a second.
// Here it drains every so many blocks, outside the timed region, so that every measured block
// takes the full path (a full tap would drop blocks and skip the copy). The baseline pauses on
// the same pattern, so both carry the same timer cost.
constexpr std::int64_t blocksBetweenDrains = 200;

template <class Drain>
void pauseEveryFewBlocks (benchmark::State& state, std::int64_t& blocks, Drain&& drain)
{
    if (++blocks % blocksBetweenDrains == 0)
    {
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
}

void processStereoBlock (benchmark::State& state)
{
    const auto unit = makeUnit();
    qv::HostBlockRenderer renderer (*unit);
    renderer.prepare();
    StereoBlock block;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        renderer.process (block.channels, blockFrames);
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
        pauseEveryFewBlocks (state, blocks, [&] { unit->deliverHostAudio(); });
    }
}

// What a host sends with a block while a person plays: notes on and off and controller moves
// spread over the block, and automation of a few parameters as the host's parameter objects hand
// it to the unit (a value straight into the parameter, marked for the visual side).
struct PlayedBlock
{
    explicit PlayedBlock (qv::Quorvela_AuV3AudioUnit& unit)
    {
        for (auto* parameter : unit.sharedParameterTree()->parameters())
            if (automated.size() < 8)
                automated.push_back (parameter);
        for (std::size_t i = 0; i < midi.size(); ++i)
        {
            auto& message = messages[i];
            const auto note = static_cast<std::uint8_t> (36 + i);
            if (i % 3 == 2)
                message = { 0xB0, static_cast<std::uint8_t> (i), static_cast<std::uint8_t> (8 * i) };
            else
                message = { static_cast<std::uint8_t> (i % 3 == 0 ? 0x90 : 0x80), note, 100 };
            midi[i] = { static_cast<std::int32_t> (i * blockFrames / midi.size()), { message.data(), message.size() } };
        }
    }

    // The host's automation for one block, then the block with its MIDI.
    void process (qv::HostBlockRenderer& renderer, StereoBlock& block, std::int64_t index)
    {
        for (std::size_t i = 0; i < automated.size(); ++i)
        {
            auto& parameter = *automated[i];
            const float share = static_cast<float> ((index + static_cast<std::int64_t> (i)) % 100) / 100.0f;
            parameter.hostSetValue (parameter.minValue() + share * (parameter.maxValue() - parameter.minValue()));
        }
        renderer.process (block.channels, blockFrames, midi);
    }

    std::vector<qv::AUParameter*> automated;
    std::array<std::array<std::uint8_t, 3>, 16> messages {};
    std::array<qv::HostMidiEvent, 16> midi {};
};

void processPlayedBlock (benchmark::State& state)
{
    const auto unit = makeUnit();
    qv::HostBlockRenderer renderer (*unit);
    renderer.prepare();
    PlayedBlock played (*unit);
    StereoBlock block;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        played.process (renderer, block, blocks);
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
        pauseEveryFewBlocks (state, blocks, [&] { unit->deliverHostAudio(); });
    }
}

void memcpyStereoBlock (benchmark::State& state)
{
    StereoBlock source;
    StereoBlock destination;
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        std::memcpy (destination.left.data(), source.left.data(), blockFrames * sizeof (float));
        std::memcpy (destination.right.data(), source.right.data(), blockFrames * sizeof (float));
        benchmark::DoNotOptimize (destination.left.data());
        benchmark::ClobberMemory();
        pauseEveryFewBlocks (state, blocks, [] {});
    }
}

BENCHMARK (processStereoBlock)->Name ("audio_path/512_frames_stereo")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (processPlayedBlock)->Name ("audio_path/512_frames_stereo_midi_automation")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (memcpyStereoBlock)->Name ("memcpy/512_frames_stereo")->Repetitions (5)->ReportAggregatesOnly (true);

std::size_t allocationsPerBlock (bool played)
{
    const auto unit = makeUnit();
    qv::HostBlockRenderer renderer (*unit);
    renderer.prepare();
    PlayedBlock events (*unit);
    StereoBlock block;
    const qv::testing::ScopedAllocationCount counting;
    for (int i = 0; i < 100; ++i)
    {
        if (played)
            events.process (renderer, block, i);
        else
            renderer.process (block.channels, blockFrames);
    }
    return counting.allocations() / 100;
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto path = reporter.median ("audio_path/512_frames_stereo");
    const auto playedPath = reporter.median ("audio_path/512_frames_stereo_midi_automation");
    const auto copy = reporter.median ("memcpy/512_frames_stereo");
    if (path > 0.0 && copy > 0.0)
        std::printf ("\none 512-frame stereo block (median): audio path %.0f ns, memcpy %.0f ns: %.2fx (target <= 3x)\n",
                     path, copy, path / copy);
    if (playedPath > 0.0 && copy > 0.0)
        std::printf ("with 16 MIDI events and 8 automated parameters: audio path %.0f ns, memcpy %.0f ns: %.2fx\n",
                     playedPath, copy, playedPath / copy);

    const auto allocations = allocationsPerBlock (false);
    const auto playedAllocations = allocationsPerBlock (true);
    std::printf ("heap allocations per audio block: %zu, with MIDI and automation: %zu (target 0)\n", allocations,
                 playedAllocations);
    qv::bench::printMachine (nullptr);
    benchmark::Shutdown();
    return allocations == 0 && playedAllocations == 0 ? 0 : 1;
}
