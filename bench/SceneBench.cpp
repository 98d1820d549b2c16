// A 3-D scene at 1280x720 holding a point cloud of another track's 640x360 frame (230,400 points,
// each pulled from the frame's texture in the vertex shader) through the scene source, its layer
// transform included, side by side with a raw GL draw of the same points: one program, one
// GL_POINTS draw into a 1280x720 target with a depth buffer. Each frame ends with glFinish.
// Prints wall time, the render thread's CPU time and the GPU time per frame for both, and their
// ratios.

#include "platform/dispatch/MainQueue.h"
#include "project/Project.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "sources/generated/scene/SCN3DNode.h"
#include "sources/generated/scene/SCN3DRenderer.h"
#include "sources/generated/scene/SCNParticles.h"
#include "sources/generated/scene/SceneItems.h"
#include "values/FloatValue.h"
#include "values/QuorvelaTextureManager.h"

#include "BenchMachine.h"
#include "RawPassBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;
constexpr int cloudWidth = 640;
constexpr int cloudHeight = 360;

using qv::bench::onRenderQueue;
using qv::bench::settle;

class BenchProject final : public qv::RenderProject
{
public:
    const qv::GlobalTime& clock() const override { return model.clock(); }
    const qv::ManualModSources& modSources() const override { return model.modSources(); }
    const qv::ISFRenderKit& renderKit() const override { return kit; }

    qv::Project model;
    qv::ISFRenderKit kit;
};

// The scene source: a point cloud of the track's frame, the camera at its new scene's z = 14.
class EngineScene
{
public:
    EngineScene()
    {
        scene = qv::SCN3DRenderer::create();
        points = qv::SCNParticles::create();
        scene->setRenderItems ({ std::make_shared<qv::SCN3DNode> (qv::SCN3DItem (points)) });
        points->textureSource().setSelectedSource (track);
        settle();
        onRenderQueue ([&] {
            source = qv::GPUBufferPool::shared().allocate (cloudWidth, cloudHeight, qv::PixelFormat::rgba8);
            source->upload (qv::test::patternPixels (cloudWidth, cloudHeight));
        });
        qv::QuorvelaTextureManager::shared().setLastFrame (track, source);
        // The first frame finds the cloud's size and resets its points for it.
        for (int i = 0; i < 3; ++i)
            onRenderQueue ([&] { frame(); });
    }

    ~EngineScene() { qv::QuorvelaTextureManager::shared().remove (track); }

    // Render thread.
    void frame()
    {
        benchmark::DoNotOptimize (scene->render (nullptr, project, size));
        qv::GPUBufferPool::shared().endFrame();
    }

private:
    qv::Uuid track = qv::Uuid::random();
    BenchProject project;
    qv::RenderSize size = [] {
        qv::RenderSize s;
        s.width = frameWidth;
        s.height = frameHeight;
        return s;
    }();
    std::shared_ptr<qv::SCN3DRenderer> scene;
    std::shared_ptr<qv::SCNParticles> points;
    std::shared_ptr<qv::GPUBuffer> source;

public:
    std::int64_t pointCount() const { return points->particleCount(); }
};

constexpr const char* rawVertex = R"(#version 330 core
uniform sampler2D source;
uniform ivec2 sourceSize;
uniform mat4 transform;
out vec4 pointColour;
void main()
{
    ivec2 at = ivec2 (gl_VertexID % sourceSize.x, gl_VertexID / sourceSize.x);
    vec4 pixel = texelFetch (source, at, 0);
    vec3 local = (vec3 ((vec2 (at) + 0.5) / vec2 (sourceSize), pixel.r) - 0.5) * vec3 (7.0, 7.0, 9.0);
    gl_Position = transform * vec4 (local, 1.0);
    // The scene's default point size, 0.051 units, at 623.5 pixels per unit of depth.
    gl_PointSize = clamp (0.051 * 623.5 / gl_Position.w, 1.0, 80.4);
    pointColour = pixel;
}
)";

constexpr const char* rawFragment = R"(#version 330 core
in vec4 pointColour;
out vec4 colour;
void main() { colour = pointColour; }
)";

// The same points drawn in plain GL.
class RawPoints
{
public:
    RawPoints()
    {
        auto built = qv::buildGLProgram (rawVertex, rawFragment);
        if (! built)
        {
            std::fprintf (stderr, "%s\n", built.error().message().c_str());
            std::exit (1);
        }
        program = std::move (built).value();
        vertices = qv::GLVertexArray::create();
        source = qv::GPUBufferPool::shared().allocate (cloudWidth, cloudHeight, qv::PixelFormat::rgba8);
        source->upload (qv::test::patternPixels (cloudWidth, cloudHeight));
        target = qv::GPUBufferPool::shared().allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
        glGenRenderbuffers (1, &depth);
        glBindRenderbuffer (GL_RENDERBUFFER, depth);
        glRenderbufferStorage (GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, frameWidth, frameHeight);
        glBindFramebuffer (GL_FRAMEBUFFER, target->framebuffer());
        glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    }

    ~RawPoints() { glDeleteRenderbuffers (1, &depth); }

    // Render thread.
    void frame()
    {
        target->bindForDrawing();
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable (GL_DEPTH_TEST);
        glEnable (GL_PROGRAM_POINT_SIZE);
        glUseProgram (program.get());
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, source->texture());
        glUniform1i (glGetUniformLocation (program.get(), "source"), 0);
        glUniform2i (glGetUniformLocation (program.get(), "sourceSize"), cloudWidth, cloudHeight);
        // Perspective of 60° at 16:9, near 1, far 100, the camera at z = 14.
        const float f = 1.7320508f, aspect = 16.0f / 9.0f, n = 1.0f, far = 100.0f;
        const float matrix[16] = { f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1,
                                   0, 0, 2 * far * n / (n - far) - 14.0f * (far + n) / (n - far), 14.0f };
        glUniformMatrix4fv (glGetUniformLocation (program.get(), "transform"), 1, GL_FALSE, matrix);
        glBindVertexArray (vertices.get());
        glDrawArrays (GL_POINTS, 0, cloudWidth * cloudHeight);
        glBindVertexArray (0);
        glDisable (GL_DEPTH_TEST);
        glDisable (GL_PROGRAM_POINT_SIZE);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    }

private:
    qv::GLProgram program;
    qv::GLVertexArray vertices;
    std::shared_ptr<qv::GPUBuffer> source;
    std::shared_ptr<qv::GPUBuffer> target;
    GLuint depth = 0;
};

} // namespace

int main (int argc, char** argv)
{
    qv::bench::initialize (argc, argv);
    EngineScene engine;
    std::unique_ptr<RawPoints> raw;
    onRenderQueue ([&] { raw = std::make_unique<RawPoints>(); });
    std::printf ("points drawn per frame: %lld (raw GL: %d)\n", static_cast<long long> (engine.pointCount()),
                 cloudWidth * cloudHeight);

    qv::bench::PairedRun run;
    run.add ([&] { engine.frame(); }, [&] { raw->frame(); }, { "one scene frame of the point cloud", "", "" });
    run.run();
    const auto created = qv::bench::texturesCreatedPerSteadyFrame ([&] { engine.frame(); });
    onRenderQueue ([&] { raw.reset(); });
    return qv::bench::finish (created, 0);
}
