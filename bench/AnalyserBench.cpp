// The audio analyser's cost per render tick against a raw FFTW transform of the same size, and
// how soon a value mapped to a band responds to an onset at 60 fps with 512-frame host blocks.

#include "audio/DSPProcessor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Project.h"
#include "values/FloatValue.h"
#include "values/ParameterSourceData.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int blockFrames = 512;
constexpr double hostRate = 48000.0;
constexpr double fps = 60.0;

std::vector<float> tone (std::size_t count, double hertz, double amplitude, double startSeconds = 0.0)
{
    std::vector<float> samples (count);
    for (std::size_t n = 0; n < count; ++n)
    {
        const double time = startSeconds + static_cast<double> (n) / hostRate;
        samples[n] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hertz * time));
    }
    return samples;
}

// One tick of the analyser on a 512-frame block: the levels, the two bands and the hand-over.
// The ticks run on this thread once the render queue has nothing of the analyser's left; what
// they post to the main queue is run outside the timed region.
void analyserTick (benchmark::State& state)
{
    const auto analyser = std::make_shared<qv::DSPProcessor>();
    const auto block = tone (blockFrames, 100.0, 0.5);
    qv::renderQueue().sync ([&] {
        analyser->setIsActive (true);
        analyser->storeLastSamples (block, static_cast<float> (hostRate));
        for (int warm = 0; warm < 4; ++warm)
            analyser->render();
    });
    qv::renderQueue().sync ([] {});
    std::int64_t ticks = 0;
    for (auto _ : state)
    {
        analyser->render();
        if (++ticks % 1000 == 0)
        {
            state.PauseTiming();
            qv::MainQueue::shared().pump();
            state.ResumeTiming();
        }
    }
    qv::MainQueue::shared().pump();
}

void rawFFTW (benchmark::State& state)
{
    auto* input = fftwf_alloc_real (blockFrames);
    auto* output = fftwf_alloc_complex (blockFrames / 2 + 1);
    const auto plan = fftwf_plan_dft_r2c_1d (blockFrames, input, output, FFTW_ESTIMATE);
    const auto block = tone (blockFrames, 100.0, 0.5);
    std::int64_t ticks = 0;
    for (auto _ : state)
    {
        std::copy (block.begin(), block.end(), input);
        fftwf_execute (plan);
        benchmark::DoNotOptimize (output);
        benchmark::ClobberMemory();
        // The same pause pattern as the analyser, so both carry the same timer cost.
        if (++ticks % 1000 == 0)
        {
            state.PauseTiming();
            state.ResumeTiming();
        }
    }
    fftwf_destroy_plan (plan);
    fftwf_free (output);
    fftwf_free (input);
}

BENCHMARK (analyserTick)->Name ("analyser/tick_512_frames")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (rawFFTW)->Name ("fftw/execute_512_frames")->Repetitions (5)->ReportAggregatesOnly (true);

//==============================================================================
// Onset to response on a simulated timeline: host blocks arrive as each 512 frames end, the
// render loop ticks at 60 fps, and within a tick the analyser runs before the renderer's value
// pass, as the render loop orders them. A value mapped to "Audio Bass" responds at the
// first tick whose rendered value passes half way.
struct Response
{
    double seconds = -1.0;
};

Response onsetToResponse (double onsetSeconds)
{
    const auto project = std::make_shared<qv::Project>();
    const auto analyser = std::make_shared<qv::DSPProcessor>();
    double now = 0.0;
    analyser->setEnvelopeClock ([&now] { return now; });
    analyser->setIsActive (true);
    project->attachAnalyser (analyser);
    const auto value = std::make_shared<qv::FloatValue> (0.0f);
    value->setMap (qv::ParameterSourceData (qv::ParameterSource::audioLow, 0));

    const double blockSeconds = blockFrames / hostRate;
    std::int64_t nextBlock = 0;
    Response response;
    for (int tick = 0; tick < 600 && response.seconds < 0.0; ++tick)
    {
        now = tick / fps;
        // Every block that has ended by this tick reaches the analyser; the last one counts.
        std::vector<float> latest;
        while ((static_cast<double> (nextBlock) + 1.0) * blockSeconds <= now)
        {
            const double start = static_cast<double> (nextBlock) * blockSeconds;
            latest = tone (blockFrames, 100.0, 0.8, start);
            for (std::size_t n = 0; n < latest.size(); ++n)
                if (start + static_cast<double> (n) / hostRate < onsetSeconds)
                    latest[n] = 0.0f;
            ++nextBlock;
        }
        qv::renderQueue().sync ([&] {
            if (! latest.empty())
                analyser->storeLastSamples (latest, static_cast<float> (hostRate));
            analyser->render();
            value->update (nullptr, project.get());
            if (now > onsetSeconds && value->renderedValue() > 0.5f)
                response.seconds = now - onsetSeconds;
        });
        qv::MainQueue::shared().pump();
    }
    project->attachAnalyser (nullptr);
    qv::renderQueue().sync ([] {});
    return response;
}

void reportLatency()
{
    // Onsets spread over one block and one frame, after a second of silence.
    double worst = 0.0;
    double sum = 0.0;
    int count = 0;
    for (int step = 0; step < 32; ++step)
    {
        const double onset = 1.0 + step * (1.0 / fps) / 32.0 + (step % 8) * (blockFrames / hostRate) / 8.0;
        const auto response = onsetToResponse (onset);
        if (response.seconds < 0.0)
        {
            std::printf ("onset at %.4f s: no response within 10 s\n", onset);
            continue;
        }
        worst = std::max (worst, response.seconds);
        sum += response.seconds;
        ++count;
    }
    const double frameMs = 1000.0 / fps;
    const double blockMs = 1000.0 * blockFrames / hostRate;
    if (count > 0)
        std::printf ("onset -> first responding frame at 60 fps, 512-frame blocks: mean %.1f ms (%.2f frames), worst %.1f ms (%.2f frames); target <= 1 frame + 1 block = %.1f ms\n",
                     1000.0 * sum / count, 1000.0 * sum / count / frameMs, 1000.0 * worst, 1000.0 * worst / frameMs, frameMs + blockMs);
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto tick = reporter.median ("analyser/tick_512_frames");
    const auto raw = reporter.median ("fftw/execute_512_frames");
    if (tick > 0.0 && raw > 0.0)
        std::printf ("\nanalyser tick %.0f ns, raw FFTW execute %.0f ns (median, 512 frames): %.2fx (target <= 1.5x)\n",
                     tick, raw, tick / raw);
    reportLatency();
    qv::bench::printMachine (nullptr);
    benchmark::Shutdown();
    return 0;
}
