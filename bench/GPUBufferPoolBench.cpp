// One frame's buffers from the pool against making fresh textures every frame: four 1280x720
// buffers (three 8-bit, one half-float) taken and dropped per frame, side by side with creating
// and deleting the same textures; and the textures the pool creates per frame once it has warmed
// up (there must be none).

#include "platform/gl/GL.h"
#include "platform/gl/GLPlatform.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTexture.h"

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

void pooledFrame (benchmark::State& state)
{
    makeContextCurrent();
    qv::GPUBufferPool pool;
    renderOneFrame (pool);
    for (auto _ : state)
        renderOneFrame (pool);
    glFinish();
}

void freshTexturesFrame (benchmark::State& state)
{
    makeContextCurrent();
    for (auto _ : state)
    {
        std::vector<qv::GPUTexture> made;
        made.reserve (frameBuffers.size());
        for (const auto& spec : frameBuffers)
            made.push_back (qv::GPUTexture::create (spec.width, spec.height, spec.format));
        benchmark::DoNotOptimize (made.data());
    }
    glFinish();
}

BENCHMARK (pooledFrame)->Name ("pool/frame_of_4_1280x720")->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (freshTexturesFrame)->Name ("fresh_textures/frame_of_4_1280x720")->Repetitions (5)->ReportAggregatesOnly (true);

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

    const auto pooled = reporter.median ("pool/frame_of_4_1280x720");
    const auto fresh = reporter.median ("fresh_textures/frame_of_4_1280x720");
    if (pooled > 0.0 && fresh > 0.0)
        std::printf ("\npool / fresh textures (median, one frame of four buffers): %.3fx\n", pooled / fresh);

    const auto created = texturesCreatedPerSteadyFrame();
    std::printf ("textures created per steady frame: %.2f (target 0)\n", created);
    benchmark::Shutdown();
    return created == 0.0 ? 0 : 1;
}
