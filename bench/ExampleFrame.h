#pragma once

// The shipped example project "VJ Set" twice: through the main renderer, as the plug-in and
// qv-render draw it, and as a hand-written GL program draws the same frame: its two generator
// layers (each track's one shader, full screen) and the second track's blend of its layer over
// the first track's, with that track's blend shader. The first track's mixer and the master
// mixer stand at full with black-out and so pass their frames through, on both sides.

#include "platform/coding/Json.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/AtomicFile.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "render/renderer/ISFRenderer.h"
#include "values/BeatSource.h"
#include "values/FloatValue.h"

#include "RawPassBench.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace qv::bench {

inline const std::filesystem::path exampleProjectFile { QV_EXAMPLE_PROJECT };

// The beat stands still at 0, so every shader's TIME does too and both sides draw one picture.
class StillBeat final : public BeatSource
{
public:
    double beatAtTime (std::uint64_t, double) const override { return 0.0; }
    double tempo() const override { return 120.0; }
};

// Main thread: the example as a project, decoded as the plug-in opens it.
inline std::shared_ptr<Project> readExampleProject()
{
    return fromJson<std::shared_ptr<Project>> (parseJson (readWholeFile (exampleProjectFile)));
}

// The example at 1280x720 through the main renderer.
class EngineExample
{
public:
    // Main thread. With a beat source the renderer follows it, else the free-running beat.
    explicit EngineExample (std::shared_ptr<const BeatSource> beat = std::make_shared<StillBeat>())
    {
        setSharedRenderSize (RenderSize (RenderSize::Size::p1280x720, RenderSize::AspectRatio::r16x9));
        renderer->setBeatSource (std::move (beat));
        renderer->attach (project, nullptr);
        // The first frames load the scenes and ask the main thread for their parameters.
        for (int i = 0; i < 3; ++i)
        {
            onRenderQueue ([&] { frame(); });
            settle();
        }
    }

    ~EngineExample()
    {
        onRenderQueue ([&] { renderer->attach (nullptr, nullptr); });
        project->setTracks ({});
        settle();
    }

    EngineExample (const EngineExample&) = delete;
    EngineExample& operator= (const EngineExample&) = delete;

    // Render thread: one frame as the loop renders it; the latest frame.
    const std::shared_ptr<FrameBuffer>& frame()
    {
        renderer->render();
        GPUBufferPool::shared().endFrame();
        return renderer->latestTexture();
    }

    const std::shared_ptr<Project>& model() const noexcept { return project; }
    const std::shared_ptr<ISFRenderer>& mainRenderer() const noexcept { return renderer; }

private:
    std::shared_ptr<Project> project = readExampleProject();
    std::shared_ptr<ISFRenderer> renderer = std::make_shared<ISFRenderer>();
};

// The same frame in plain GL: the two generators into two targets, the blend into a third.
class RawExample
{
public:
    static constexpr int width = 1280;
    static constexpr int height = 720;

    // Render thread, after the engine rendered a frame of the project (which holds the shaders'
    // sources and the blend as the renderer uses them).
    explicit RawExample (const Project& project)
        : vertices (GLVertexArray::create())
    {
        const auto& tracks = project.tracks().get();
        if (tracks.size() != 2)
        {
            std::fprintf (stderr, "the example project has %zu tracks, not the 2 this benchmark draws\n", tracks.size());
            std::exit (2);
        }
        const auto source = parseJson (readWholeFile (exampleProjectFile));
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            const auto& shader = source.at ("tracks").at (i).at ("modules").at (0).at ("video_effects").at (0).at ("renderer")
                                     .at ("isf").at ("_0").at ("isf_source").at ("api").at ("_0");
            auto& layer = layers[i];
            layer.program = buildRawProgramFrom (shader.at ("title").get<std::string>(),
                                                 rawFragmentSourceOfISF (shader.at ("rawFragmentSource").get<std::string>(), ""));
            layer.size = glGetUniformLocation (layer.program.get(), "RENDERSIZE");
            layer.time = glGetUniformLocation (layer.program.get(), "TIME");
            layer.target = GPUBufferPool::shared().allocate (width, height, PixelFormat::rgba8);
        }

        const auto& mixer = tracks[1]->mixer();
        blend = std::make_unique<RawBlend> (mixer.activeBlendMode(), mixer.dryWet().renderedValue());
        output = GPUBufferPool::shared().allocate (width, height, PixelFormat::rgba8);
    }

    ~RawExample()
    {
        for (auto& layer : layers)
            layer.program = {};
        blend.reset();
    }

    RawExample (const RawExample&) = delete;
    RawExample& operator= (const RawExample&) = delete;

    // Render thread: the frame at the time; the blended output.
    const GPUBuffer& frame (float time = 0.0f)
    {
        glBindVertexArray (vertices.get());
        for (const auto& layer : layers)
            drawPass (layer.program.get(), *layer.target, {}, [&] {
                glUniform2f (layer.size, static_cast<float> (width), static_cast<float> (height));
                glUniform1f (layer.time, time);
            });
        blend->draw (*layers[0].target, *layers[1].target, *output);
        glBindVertexArray (0);
        glUseProgram (0);
        glActiveTexture (GL_TEXTURE0);
        return *output;
    }

private:
    struct Layer
    {
        GLProgram program;
        GLint size = -1;
        GLint time = -1;
        std::shared_ptr<GPUBuffer> target;
    };

    GLVertexArray vertices;
    std::array<Layer, 2> layers;
    std::unique_ptr<RawBlend> blend;
    std::shared_ptr<GPUBuffer> output;
};

} // namespace qv::bench
