// The audio path against a plain copy: one 512-frame stereo block through the unit, as a
// host hands it over, side by side with memcpy of the same buffers; and the heap allocations
// the audio path makes per block (there must be none).

#include "plugin/HostBlockRenderer.h"
#include "plugin/ParameterSpecs.h"

#include "support/CountingAllocator.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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
BENCHMARK (memcpyStereoBlock)->Name ("memcpy/512_frames_stereo")->Repetitions (5)->ReportAggregatesOnly (true);

std::size_t allocationsPerBlock()
{
    const auto unit = makeUnit();
    qv::HostBlockRenderer renderer (*unit);
    renderer.prepare();
    StereoBlock block;
    const qv::testing::ScopedAllocationCount counting;
    for (int i = 0; i < 100; ++i)
        renderer.process (block.channels, blockFrames);
    return counting.allocations() / 100;
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto path = reporter.median ("audio_path/512_frames_stereo");
    const auto copy = reporter.median ("memcpy/512_frames_stereo");
    if (path > 0.0 && copy > 0.0)
        std::printf ("\naudio path / memcpy (median, one 512-frame stereo block): %.2fx (target <= 3x)\n", path / copy);

    const auto allocations = allocationsPerBlock();
    std::printf ("heap allocations per audio block: %zu (target 0)\n", allocations);
    benchmark::Shutdown();
    return allocations == 0 ? 0 : 1;
}
