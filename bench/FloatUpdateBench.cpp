// One frame's per-frame update of 10,000 mapped float values, side by side with a plain loop
// that does the same arithmetic (the source read and the range shaping) on an array. Both are
// timed on the render thread, inside the block that runs there; the hop onto the render queue
// that carries each frame is measured on its own.

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Project.h"
#include "project/Track.h"
#include "values/FloatValue.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int valueCount = 10000;

// The level the values follow changes every frame, so every shaping pass runs.
float levelOfFrame (std::int64_t frame)
{
    return 0.25f + 0.5f * static_cast<float> (frame % 64) / 64.0f;
}

struct MappedValues
{
    MappedValues()
    {
        for (int i = 0; i < valueCount; ++i)
        {
            auto value = std::make_shared<qv::FloatValue> (0.0f);
            value->setMap (qv::ParameterSourceData (qv::ParameterSource::audioLow, 0));
            // Spread the ranges so no two passes are the same work.
            value->scale().setMinValue (0.1f * static_cast<float> (i % 5));
            value->scale().setMaxValue (1.0f - 0.05f * static_cast<float> (i % 7));
            value->scale().setOffset (0.01f * static_cast<float> (i % 3));
            values.push_back (std::move (value));
        }
        // Let the settings reach the render side.
        qv::renderQueue().sync ([] {});
        qv::MainQueue::shared().pump();
    }

    qv::Project project;
    qv::Track track;
    std::vector<std::shared_ptr<qv::FloatValue>> values;
};

// The same arithmetic on plain arrays: threshold window, range, offset wrap, store when changed.
struct PlainValues
{
    PlainValues()
    {
        for (int i = 0; i < valueCount; ++i)
        {
            minimum.push_back (0.1f * static_cast<float> (i % 5));
            maximum.push_back (1.0f - 0.05f * static_cast<float> (i % 7));
            offset.push_back (0.01f * static_cast<float> (i % 3));
        }
        tresholdMin.assign (valueCount, 0.0f);
        tresholdMax.assign (valueCount, 1.0f);
        output.assign (valueCount, 0.0f);
        rendered.assign (valueCount, 0.0f);
    }

    static float clampUnit (float x) { return x >= 0.0f ? std::min (x, 1.0f) : 0.0f; }

    void update (float raw)
    {
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            const float t = clampUnit ((raw - tresholdMin[i]) / (tresholdMax[i] - tresholdMin[i] + 1e-7f));
            const float y = clampUnit (minimum[i] + t * (maximum[i] - minimum[i]));
            float out = offset[i] + y;
            if (out != 1.0f)
                out = std::fmod (out, 1.0f);
            if (out != output[i])
                output[i] = out;
            if (out != rendered[i])
                rendered[i] = out;
        }
    }

    std::vector<float> minimum, maximum, offset, tresholdMin, tresholdMax, output, rendered;
};

void mappedValuesFrame (benchmark::State& state)
{
    MappedValues mapped;
    std::int64_t frame = 0;
    for (auto _ : state)
    {
        const float level = levelOfFrame (frame++);
        const double seconds = qv::renderQueue().sync ([&]
        {
            const auto started = std::chrono::steady_clock::now();
            mapped.project.setAudioLevels (level, 0.0f);
            qv::FloatValue::updateAll (mapped.values, &mapped.track, &mapped.project);
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        });
        state.SetIterationTime (seconds);
        benchmark::DoNotOptimize (mapped.values.back()->renderedValue());

        // The main side shows the new outputs between frames, as its loop does.
        state.PauseTiming();
        qv::MainQueue::shared().pump();
        state.ResumeTiming();
    }
}

void plainLoopFrame (benchmark::State& state)
{
    PlainValues plain;
    std::int64_t frame = 0;
    for (auto _ : state)
    {
        const float level = levelOfFrame (frame++);
        const double seconds = qv::renderQueue().sync ([&]
        {
            const auto started = std::chrono::steady_clock::now();
            plain.update (level);
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        });
        state.SetIterationTime (seconds);
        benchmark::DoNotOptimize (plain.rendered.back());

        state.PauseTiming();
        state.ResumeTiming();
    }
}

// The hop alone: an empty block run on the render queue and waited for.
void renderQueueHop (benchmark::State& state)
{
    for (auto _ : state)
        qv::renderQueue().sync ([] {});
}

BENCHMARK (mappedValuesFrame)->Name ("float_values/update_10000_mapped")->Repetitions (5)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond)->UseManualTime();
BENCHMARK (plainLoopFrame)->Name ("plain_loop/same_arithmetic_10000")->Repetitions (5)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond)->UseManualTime();
BENCHMARK (renderQueueHop)->Name ("render_queue/hop")->Repetitions (5)->ReportAggregatesOnly (true)->Unit (benchmark::kMicrosecond);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto mapped = reporter.median ("float_values/update_10000_mapped");
    const auto plain = reporter.median ("plain_loop/same_arithmetic_10000");
    const auto hop = reporter.median ("render_queue/hop");
    if (mapped > 0.0 && plain > 0.0)
        std::printf ("\non the render thread, one frame of 10,000 (median): mapped float values %.1f us, plain loop %.1f us: "
                     "%.2fx (target <= 2x)\n",
                     mapped, plain, mapped / plain);
    std::printf ("hop onto the render queue and back (median, not in the figures above): %.1f us\n", hop);
    qv::bench::printMachine (nullptr);
    benchmark::Shutdown();
    return 0;
}
