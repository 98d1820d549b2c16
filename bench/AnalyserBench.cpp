// The audio analyser's cost per render tick against a raw FFTW transform of the same size, and
// how soon a value mapped to a band responds to an onset at 60 fps with 512-frame host blocks.

#include "audio/DSPProcessor.h"
#include "audio/FFTHelper.h"
#include "audio/MediaPlayer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Project.h"
#include "values/FloatValue.h"
#include "values/ParameterSourceData.h"

#include "BenchMachine.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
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

// An analyser wired as a plug-in instance inside a host wires it: the project takes the band
// levels, its media player (with no engine of its own in a host) is attached, and one 512-frame
// block of a 100 Hz tone is the latest buffer. Made and let go on this thread; its ticks run here
// once the render queue has nothing of the analyser's left.
struct WiredAnalyser
{
    std::shared_ptr<qv::Project> project = std::make_shared<qv::Project>();
    std::shared_ptr<qv::DSPProcessor> analyser = std::make_shared<qv::DSPProcessor>();

    WiredAnalyser()
    {
        analyser->setIsAuv3 (true);
        project->attachAnalyser (analyser);
        project->mediaPlayer().attachAnalyser (analyser);
        qv::renderQueue().sync ([this] {
            analyser->setIsActive (true);
            analyser->storeLastSamples (tone (blockFrames, 100.0, 0.5), static_cast<float> (hostRate));
            // The first ticks take the rate and size the transform.
            for (int warm = 0; warm < 4; ++warm)
                analyser->render();
        });
        qv::renderQueue().sync ([] {});
        qv::MainQueue::shared().pump();
    }

    ~WiredAnalyser()
    {
        project->mediaPlayer().attachAnalyser (nullptr);
        project->attachAnalyser (nullptr);
        qv::renderQueue().sync ([] {});
        qv::MainQueue::shared().pump();
    }

    WiredAnalyser (const WiredAnalyser&) = delete;
    WiredAnalyser& operator= (const WiredAnalyser&) = delete;

    // As the render loop calls it: with the moment the tick was due, one frame after the last.
    void tick()
    {
        due += 1.0 / fps;
        analyser->renderTick ({ due });
    }

    double due = qv::EnvelopeGenerator::steadySeconds();
};

// A plain FFTW transform of one block, planned with the analyser's own flags: the block copied
// into FFTW's input, then executed.
class RawTransform
{
public:
    RawTransform()
        : input (fftwf_alloc_real (blockFrames)),
          output (fftwf_alloc_complex (blockFrames / 2 + 1)),
          plan (fftwf_plan_dft_r2c_1d (blockFrames, input, output, qv::FFTHelper::planFlags()))
    {
    }

    ~RawTransform()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (output);
        fftwf_free (input);
    }

    RawTransform (const RawTransform&) = delete;
    RawTransform& operator= (const RawTransform&) = delete;

    void run()
    {
        std::copy (block.begin(), block.end(), input);
        fftwf_execute (plan);
        benchmark::DoNotOptimize (output);
        benchmark::ClobberMemory();
    }

private:
    const std::vector<float> block = tone (blockFrames, 100.0, 0.5);
    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
};

// The analyser's tick. What the ticks post to the main queue is run outside the timed region, a
// thousand ticks at a time, so one take of the levels waits per thousand ticks.
void analyserTick (benchmark::State& state)
{
    WiredAnalyser wired;
    std::int64_t ticks = 0;
    for (auto _ : state)
    {
        wired.tick();
        if (++ticks % 1000 == 0)
        {
            state.PauseTiming();
            qv::MainQueue::shared().pump();
            state.ResumeTiming();
        }
    }
}

// The tick as it runs while the main thread takes every tick's levels, as a plug-in's message
// thread does between ticks: each tick posts its take, and the take runs here too, so the figure
// holds the main thread's share as well (but not a host loop's wake-up).
void analyserTickTakenEachTick (benchmark::State& state)
{
    WiredAnalyser wired;
    for (auto _ : state)
    {
        wired.tick();
        qv::MainQueue::shared().pump();
    }
}

void rawFFTW (benchmark::State& state)
{
    RawTransform raw;
    std::int64_t ticks = 0;
    for (auto _ : state)
    {
        raw.run();
        // The same pause pattern as the analyser, so both carry the same timer cost.
        if (++ticks % 1000 == 0)
        {
            state.PauseTiming();
            state.ResumeTiming();
        }
    }
}

BENCHMARK (analyserTick)->Name ("analyser/tick_512_frames")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (analyserTickTakenEachTick)->Name ("analyser/tick_512_frames_taken_each_tick")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (rawFFTW)->Name ("fftw/execute_512_frames")->Repetitions (5)->ReportAggregatesOnly (true);

//==============================================================================
// The two sides side by side: blocks of ticks and of raw transforms in turn, each block timed on
// this thread's CPU clock and on the wall clock, so that the machine's other work, which comes
// and goes over seconds, falls on both sides alike. The ratio is the median of the blocks' ratios.
struct SideBySide
{
    double tickNs = 0.0;
    double rawNs = 0.0;
    double tickWallNs = 0.0;
    double rawWallNs = 0.0;
    double ratio = 0.0;
};

double threadCpuNs()
{
    return qv::bench::threadCpuSeconds() * 1.0e9;
}

double wallNs()
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int sideBySideBlocks = 200;
constexpr int callsPerBlock = 1000;

SideBySide measureSideBySide()
{
    WiredAnalyser wired;
    RawTransform raw;
    std::vector<double> ticks, raws, tickWalls, rawWalls, ratios;
    for (int block = 0; block < sideBySideBlocks; ++block)
    {
        const double cpu0 = threadCpuNs();
        const double wall0 = wallNs();
        for (int call = 0; call < callsPerBlock; ++call)
            wired.tick();
        const double cpu1 = threadCpuNs();
        const double wall1 = wallNs();
        for (int call = 0; call < callsPerBlock; ++call)
            raw.run();
        const double cpu2 = threadCpuNs();
        const double wall2 = wallNs();
        qv::MainQueue::shared().pump();

        ticks.push_back ((cpu1 - cpu0) / callsPerBlock);
        raws.push_back ((cpu2 - cpu1) / callsPerBlock);
        tickWalls.push_back ((wall1 - wall0) / callsPerBlock);
        rawWalls.push_back ((wall2 - wall1) / callsPerBlock);
        ratios.push_back ((cpu1 - cpu0) / (cpu2 - cpu1));
    }
    using qv::bench::median;
    return { median (ticks), median (raws), median (tickWalls), median (rawWalls), median (ratios) };
}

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
    const auto value = qv::FloatValue::make (0.0f);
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
    benchmark::RunSpecifiedBenchmarks();

    const auto sides = measureSideBySide();
    std::printf ("\nanalyser tick against raw FFTW execute, 512 frames, %d alternating blocks of %d calls:\n"
                 "  tick %.0f ns, raw %.0f ns (medians of this thread's CPU time per call; wall %.0f ns and %.0f ns)\n"
                 "  median ratio %.2fx (target <= 1.5x)\n",
                 sideBySideBlocks, callsPerBlock, sides.tickNs, sides.rawNs, sides.tickWallNs, sides.rawWallNs, sides.ratio);
    reportLatency();
    qv::bench::printMachine (nullptr);
    benchmark::Shutdown();
    return 0;
}
