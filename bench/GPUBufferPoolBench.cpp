// One frame's buffers from the pool against making fresh textures every frame: four 1280x720
// buffers (three 8-bit, one half-float) taken and dropped per frame, side by side with creating
// and deleting the same textures, in wall time and in the CPU time of the thread that holds the
// context (as the render thread does in the engine); and the textures the pool creates per frame
// once it has warmed up (there must be none). Prints the machine's load and the GL renderer.

#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTexture.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct FrameBufferSpec
{
    int width;
    int height;
    qv::PixelFormat format;
};

constexpr std::array frameBuffers {
    FrameBufferSpec { 1280, 720, qv::PixelFormat::rgba8 },
    FrameBufferSpec { 1280, 720, qv::PixelFormat::rgba8 },
    FrameBufferSpec { 1280, 720, qv::PixelFormat::rgba8 },
    FrameBufferSpec { 1280, 720, qv::PixelFormat::rgba16f },
};

// The benchmark's own thread holds the context, as the render thread does in the engine.
void makeContextCurrent()
{
    qv::GLPlatform::shared().makeCurrent();
}

void renderOneFrame (qv::GPUBufferPool& pool)
{
    std::array<std::shared_ptr<qv::GPUBuffer>, frameBuffers.size()> held;
    for (std::size_t i = 0; i < frameBuffers.size(); ++i)
        held[i] = pool.allocate (frameBuffers[i].width, frameBuffers[i].height, frameBuffers[i].format);
    benchmark::DoNotOptimize (held.data());
    held = {};
    pool.endFrame();
}

// Reports the thread's CPU time per frame since start as the counter "thread_cpu_us".
void reportThreadCPU (benchmark::State& state, double start)
{
    if (state.iterations() > 0)
        state.counters["thread_cpu_us"] = (qv::bench::threadCpuSeconds() - start) * 1e6 / static_cast<double> (state.iterations());
}

void pooledFrame (benchmark::State& state)
{
    makeContextCurrent();
    qv::GPUBufferPool pool;
    renderOneFrame (pool);
    const double start = qv::bench::threadCpuSeconds();
    for (auto _ : state)
        renderOneFrame (pool);
    glFinish();
    reportThreadCPU (state, start);
}

void freshTexturesFrame (benchmark::State& state)
{
    makeContextCurrent();
    const double start = qv::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        std::vector<qv::GPUTexture> made;
        made.reserve (frameBuffers.size());
        for (const auto& spec : frameBuffers)
            made.push_back (qv::GPUTexture::create (spec.width, spec.height, spec.format));
        benchmark::DoNotOptimize (made.data());
    }
    glFinish();
    reportThreadCPU (state, start);
}

BENCHMARK (pooledFrame)->Name ("pool/frame_of_4_1280x720")->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime();
BENCHMARK (freshTexturesFrame)->Name ("fresh_textures/frame_of_4_1280x720")->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime();

// Textures created over 100 frames after a few warm-up frames, per frame.
double texturesCreatedPerSteadyFrame()
{
    makeContextCurrent();
    qv::GPUBufferPool pool;
    for (int frame = 0; frame < 5; ++frame)
        renderOneFrame (pool);
    const auto before = pool.counters().texturesCreated;
    for (int frame = 0; frame < 100; ++frame)
        renderOneFrame (pool);
    return static_cast<double> (pool.counters().texturesCreated - before) / 100.0;
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("%s\n", qv::GLPlatform::shared().description().c_str());
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const std::string pooledName = "pool/frame_of_4_1280x720";
    const std::string freshName = "fresh_textures/frame_of_4_1280x720";
    const auto pooled = reporter.median (pooledName);
    const auto fresh = reporter.median (freshName);
    if (pooled > 0.0 && fresh > 0.0)
        std::printf ("\npool / fresh textures (median, one frame of four buffers), wall: %.0f ns / %.0f ns = %.3fx\n", pooled,
                     fresh, pooled / fresh);
    const auto pooledCPU = reporter.counterMedian (pooledName, "thread_cpu_us").value_or (0.0);
    const auto freshCPU = reporter.counterMedian (freshName, "thread_cpu_us").value_or (0.0);
    if (pooledCPU > 0.0 && freshCPU > 0.0)
        std::printf ("pool / fresh textures, CPU of the thread holding the context: %.3f us / %.3f us = %.3fx\n", pooledCPU,
                     freshCPU, pooledCPU / freshCPU);
    qv::bench::printMachine (qv::GLPlatform::shared().renderer().c_str());

    const auto created = texturesCreatedPerSteadyFrame();
    std::printf ("textures created per steady frame: %.2f (target 0)\n", created);
    benchmark::Shutdown();
    return created == 0.0 ? 0 : 1;
}
