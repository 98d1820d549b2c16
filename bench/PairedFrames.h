#pragma once

// Timing frames of the engine against the same work drawn raw, on the render thread: wall time
// per frame (each frame finished with glFinish), the render thread's own CPU time per frame and,
// where the driver has timer queries, the GPU's time per frame. Under a software driver the
// shading runs on other CPU threads, so wall time alone hides what the engine itself costs; the
// render thread's CPU time shows it. The two sides run in alternating blocks of frames, so that
// the load of a shared machine, which comes and goes over seconds, falls on both alike; each
// ratio is the median of the blocks' ratios.

#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"

#include "BenchMachine.h"

#include <algorithm>
#include <chrono>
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

// What one block of frames cost, per frame, in milliseconds.
struct FrameCost
{
    double wall = 0.0;
    double renderCPU = 0.0;
    // Zero without timer queries.
    double gpu = 0.0;
};

// Render thread: draws the frames one after another, each finished before the next, and returns
// their cost per frame. The timer query brackets each frame's commands; reading its result after
// glFinish costs both sides alike.
template <class Frame>
FrameCost timeBlock (int frames, bool timed, const TimerQuery& query, Frame&& frame)
{
    double gpuNanoseconds = 0.0;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    for (int i = 0; i < frames; ++i)
    {
        if (timed)
            glBeginQuery (GL_TIME_ELAPSED, query.get());
        frame();
        if (timed)
            glEndQuery (GL_TIME_ELAPSED);
        glFinish();
        if (timed)
        {
            GLuint64 elapsed = 0;
            glGetQueryObjectui64v (query.get(), GL_QUERY_RESULT, &elapsed);
            gpuNanoseconds += static_cast<double> (elapsed);
        }
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - wallStart;
    const double count = static_cast<double> (frames);
    return { wall.count() / count, cpu * 1000.0 / count, gpuNanoseconds * 1e-6 / count };
}

// Pairs of the engine's frame against the raw one. Each pair runs in alternating blocks (engine,
// raw, engine, raw …) of as many frames as take about three quarters of a second; then its figures
// print side by side with their ratios, followed by the machine's load and the GL renderer.
class PairedRun
{
public:
    using Frame = std::function<void()>;

    struct Marks
    {
        // What one frame is, for the printed lines.
        std::string what;
        // The marks printed beside the ratios; empty for none.
        std::string wall;
        std::string renderCPU;
    };

    // Blocks of each side per pair.
    static constexpr int blocks = 9;

    void add (Frame engineFrame, Frame rawFrame, Marks marks)
    {
        pairs.push_back ({ std::move (engineFrame), std::move (rawFrame), std::move (marks) });
    }

    // Runs every pair and prints the figures.
    void run()
    {
        bool timed = false;
        renderQueue().sync ([&] {
            GLPlatform::shared().makeCurrent();
            timed = hasTimerQueries();
        });
        for (const auto& pair : pairs)
            printPair (pair, measure (pair, timed), timed);
        if (! timed)
            std::printf ("GPU time: no timer queries on this driver\n");
        printMachine (GLPlatform::shared().renderer().c_str());
    }

private:
    struct Pair
    {
        Frame engineFrame;
        Frame rawFrame;
        Marks marks;
    };

    struct Blocks
    {
        std::vector<FrameCost> engine;
        std::vector<FrameCost> raw;
    };

    static Blocks measure (const Pair& pair, bool timed)
    {
        Blocks result;
        renderQueue().sync ([&] {
            GLPlatform::shared().makeCurrent();
            TimerQuery query;
            // Warm up both, then size the blocks from one frame of the slower side.
            const auto engineOnce = timeBlock (3, false, query, pair.engineFrame);
            const auto rawOnce = timeBlock (3, false, query, pair.rawFrame);
            const double slower = std::max ({ engineOnce.wall, rawOnce.wall, 0.01 });
            const int frames = std::clamp (static_cast<int> (750.0 / slower), 1, 1000);
            for (int block = 0; block < blocks; ++block)
            {
                result.engine.push_back (timeBlock (frames, timed, query, pair.engineFrame));
                result.raw.push_back (timeBlock (frames, timed, query, pair.rawFrame));
            }
        });
        return result;
    }

    static void printPair (const Pair& pair, const Blocks& measured, bool timed)
    {
        const auto line = [&] (const char* label, double FrameCost::*figure, const std::string& mark) {
            std::vector<double> engine, raw, ratios;
            for (std::size_t i = 0; i < measured.engine.size(); ++i)
            {
                engine.push_back (measured.engine[i].*figure);
                raw.push_back (measured.raw[i].*figure);
                if (measured.raw[i].*figure > 0.0)
                    ratios.push_back (measured.engine[i].*figure / (measured.raw[i].*figure));
            }
            std::printf ("  %-18s %9.3f ms / %9.3f ms   ratio %.3fx (blocks %.3f to %.3f)", label, median (engine),
                         median (raw), median (ratios), ratios.empty() ? 0.0 : *std::min_element (ratios.begin(), ratios.end()),
                         ratios.empty() ? 0.0 : *std::max_element (ratios.begin(), ratios.end()));
            if (mark.empty())
                std::printf ("\n");
            else
                std::printf ("  target %s\n", mark.c_str());
        };

        std::printf ("%s, engine / raw GL, median per frame of %d alternating blocks each:\n", pair.marks.what.c_str(),
                     blocks);
        line ("wall time", &FrameCost::wall, pair.marks.wall);
        line ("render-thread CPU", &FrameCost::renderCPU, pair.marks.renderCPU);
        if (timed)
            line ("GPU time", &FrameCost::gpu, "");
        else
            std::printf ("  %-18s no timer queries\n", "GPU time");
    }

    std::vector<Pair> pairs;
};

} // namespace qv::bench
