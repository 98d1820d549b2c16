#pragma once

// Timing frames of the engine against the same work drawn raw, on the render thread: wall time
// per frame (each frame finished with glFinish), the render thread's own CPU time per frame and,
// where the driver has timer queries, the GPU's time per frame. Under a software driver the
// shading runs on other CPU threads, so wall time alone hides what the engine itself costs; the
// render thread's CPU time shows it.

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv::bench {

// Render thread: whether the driver counts GPU time (GL_TIME_ELAPSED with a non-zero counter).
inline bool hasTimerQueries()
{
    GLint bits = 0;
    glGetQueryiv (GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return bits > 0;
}

// One timer query object, deleted with the owner. Render thread.
class TimerQuery
{
public:
    TimerQuery() { glGenQueries (1, &name); }
    ~TimerQuery() { glDeleteQueries (1, &name); }
    TimerQuery (const TimerQuery&) = delete;
    TimerQuery& operator= (const TimerQuery&) = delete;

    GLuint get() const noexcept { return name; }

private:
    GLuint name = 0;
};

// Times frames on the render thread, each finished before the next, and reports the render
// thread's CPU time ("render_cpu_ms") and the GPU time ("gpu_ms", where the driver has timer
// queries) per frame as counters. The timer query brackets each frame's commands; reading its
// result after glFinish costs both sides alike.
template <class Frame>
void timeFrames (benchmark::State& state, Frame&& frame)
{
    double cpu = 0.0;
    double gpuNanoseconds = 0.0;
    bool timed = false;
    std::int64_t frames = 0;
    renderQueue().sync ([&] {
        GLPlatform::shared().makeCurrent();
        timed = hasTimerQueries();
        TimerQuery query;
        const double start = threadCpuSeconds();
        for (auto _ : state)
        {
            if (timed)
                glBeginQuery (GL_TIME_ELAPSED, query.get());
            benchmark::DoNotOptimize (frame());
            if (timed)
                glEndQuery (GL_TIME_ELAPSED);
            glFinish();
            if (timed)
            {
                GLuint64 elapsed = 0;
                glGetQueryObjectui64v (query.get(), GL_QUERY_RESULT, &elapsed);
                gpuNanoseconds += static_cast<double> (elapsed);
            }
            ++frames;
        }
        cpu = threadCpuSeconds() - start;
    });
    if (frames == 0)
        return;
    state.counters["render_cpu_ms"] = cpu * 1000.0 / static_cast<double> (frames);
    if (timed)
        state.counters["gpu_ms"] = gpuNanoseconds * 1e-6 / static_cast<double> (frames);
}

// Pairs of the engine's frame against the raw one, all registered first and run in one go (five
// repetitions each), then each pair's figures printed side by side with their ratios, the
// machine's load and the GL renderer.
class PairedRun
{
public:
    using Frame = std::function<const void*()>;

    struct Marks
    {
        // What one frame is, for the printed lines.
        std::string what;
        // The marks printed beside the ratios; empty for none.
        std::string wall;
        std::string renderCPU;
    };

    void add (std::string engineName, Frame engineFrame, std::string rawName, Frame rawFrame, Marks marks)
    {
        pairs.push_back ({ std::move (engineName), std::move (engineFrame), std::move (rawName), std::move (rawFrame),
                           std::move (marks) });
    }

    // Runs every pair and prints the figures.
    void run()
    {
        for (auto& pair : pairs)
        {
            registerTimed (pair.engineName, pair.engineFrame);
            registerTimed (pair.rawName, pair.rawFrame);
        }
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);

        std::printf ("\n");
        for (const auto& pair : pairs)
            printPair (pair, reporter);
        std::string renderer;
        renderQueue().sync ([&] {
            GLPlatform::shared().makeCurrent();
            renderer = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
        });
        printMachine (renderer.c_str());
    }

private:
    struct Pair
    {
        std::string engineName;
        Frame engineFrame;
        std::string rawName;
        Frame rawFrame;
        Marks marks;
    };

    static void registerTimed (const std::string& name, const Frame& frame)
    {
        benchmark::RegisterBenchmark (name.c_str(), [&frame] (benchmark::State& state) { timeFrames (state, frame); })
            ->Repetitions (5)
            ->ReportAggregatesOnly (true)
            ->UseRealTime()
            ->Unit (benchmark::kMillisecond);
    }

    static double ratio (double engine, double raw) { return raw > 0.0 ? engine / raw : 0.0; }

    static void printPair (const Pair& pair, const MedianReporter& reporter)
    {
        const auto line = [&] (const char* label, double engine, double raw, const std::string& mark) {
            std::printf ("  %-18s %9.3f ms / %9.3f ms = %.3fx", label, engine, raw, ratio (engine, raw));
            if (mark.empty())
                std::printf ("\n");
            else
                std::printf (" (target %s)\n", mark.c_str());
        };
        const auto counter = [&] (const std::string& name, const char* key) {
            return reporter.counterMedian (name, key).value_or (0.0);
        };

        std::printf ("%s (medians per frame, engine / raw GL):\n", pair.marks.what.c_str());
        line ("wall time", reporter.median (pair.engineName), reporter.median (pair.rawName), pair.marks.wall);
        line ("render-thread CPU", counter (pair.engineName, "render_cpu_ms"), counter (pair.rawName, "render_cpu_ms"),
              pair.marks.renderCPU);
        if (reporter.counterMedian (pair.engineName, "gpu_ms") && reporter.counterMedian (pair.rawName, "gpu_ms"))
            line ("GPU time", counter (pair.engineName, "gpu_ms"), counter (pair.rawName, "gpu_ms"), "");
        else
            std::printf ("  GPU time           no timer queries\n");
    }

    // Not added to once run starts: the registered closures point into it.
    std::vector<Pair> pairs;
};

} // namespace qv::bench
