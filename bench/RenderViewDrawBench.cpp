// Showing a 1280 x 720 frame in a render view: the frame handed through FrameViewBridge (fence,
// hand-over, wait) and drawn by FrameDrawer into a 1280 x 720 framebuffer, side by side with a
// bare textured quad drawn by a minimal program into the same framebuffer. Each draw ends with
// glFinish, so both measure the GPU's work as well. The mark is a ratio of at most 1.2.

#include "platform/gl/GL.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLProgramBuilder.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/view/FrameDrawer.h"
#include "render/view/FrameViewBridge.h"

#include "BenchMachine.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 720;

std::vector<std::uint8_t> pattern (std::uint8_t seed)
{
    std::vector<std::uint8_t> pixels (std::size_t (width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t> (i * 31 + seed);
    return pixels;
}

// The frames to show and the view's framebuffer, made once on the benchmark thread, where the
// shared context is current for the whole run.
struct Scene
{
    Scene()
    {
        auto& pool = qv::GPUBufferPool::shared();
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            frames[i] = pool.allocate (width, height, qv::PixelFormat::rgba8);
            frames[i]->upload (pattern (static_cast<std::uint8_t> (i)));
        }
        target = pool.allocate (width, height, qv::PixelFormat::rgba8);
        glFinish();
    }

    std::array<std::shared_ptr<qv::GPUBuffer>, 2> frames;
    std::shared_ptr<qv::GPUBuffer> target;
};

Scene* scene = nullptr;

void bridgeAndDrawer (benchmark::State& state)
{
    qv::FrameDrawer drawer;
    qv::FrameViewBridge bridge;
    std::size_t next = 0;
    for (auto _ : state)
    {
        // A new frame every time, as the render loop hands one per tick.
        bridge.drawBuffer (scene->frames[next]);
        next = 1 - next;
        scene->target->bindForDrawing();
        if (! bridge.drawLatest (drawer, width, height))
            state.SkipWithError ("the bridge drew no frame");
        glFinish();
    }
    bridge.releaseFrames();
}

constexpr const char* rawVertex = R"(#version 330 core
out vec2 coordinate;
void main()
{
    vec2 corner = vec2 (float (gl_VertexID & 1), float ((gl_VertexID >> 1) & 1));
    coordinate = corner;
    gl_Position = vec4 (corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* rawFragment = R"(#version 330 core
uniform sampler2D frame;
in vec2 coordinate;
out vec4 colour;
void main() { colour = texture (frame, coordinate); }
)";

void rawQuad (benchmark::State& state)
{
    auto built = qv::buildGLProgram (rawVertex, rawFragment);
    if (! built)
    {
        state.SkipWithError ("the minimal program did not build");
        return;
    }
    const auto program = std::move (built).value();
    const auto vertices = qv::GLVertexArray::create();
    std::size_t next = 0;
    for (auto _ : state)
    {
        scene->target->bindForDrawing();
        glUseProgram (program.get());
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, scene->frames[next]->texture());
        next = 1 - next;
        glBindVertexArray (vertices.get());
        glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
    glBindVertexArray (0);
    glUseProgram (0);
}

} // namespace

int main (int argc, char** argv)
{
    qv::GLPlatform::shared().makeCurrent();
    Scene made;
    scene = &made;

    benchmark::Initialize (&argc, argv);
    benchmark::RegisterBenchmark ("bridgeAndDrawer", bridgeAndDrawer)->Repetitions (9)->ReportAggregatesOnly (true);
    benchmark::RegisterBenchmark ("rawQuad", rawQuad)->Repetitions (9)->ReportAggregatesOnly (true);
    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const double bridged = reporter.median ("bridgeAndDrawer");
    const double raw = reporter.median ("rawQuad");
    if (bridged > 0.0 && raw > 0.0)
        std::printf ("\n1280 x 720 frame into a 1280 x 720 view (median)  bridge + drawer %8.1f us   raw quad %8.1f us"
                     "   ratio %.2f (mark 1.2)\n",
                     bridged / 1000.0, raw / 1000.0, bridged / raw);
    qv::bench::printMachine (qv::GLPlatform::shared().renderer().c_str());

    benchmark::Shutdown();
    scene = nullptr;
    return 0;
}
