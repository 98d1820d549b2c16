// A whole frame of eight tracks, each a chain of three effects, at 1280x720 through the main
// renderer (the clock, the black base, every track's chain and mixer, the texture store and the
// master mix) side by side with the same 24 fragment programs drawn raw: one full-screen triangle
// each, each reading the previous one's output, uniforms set by hand. Each frame ends with
// glFinish. Prints the ratio of the two, the largest difference between their pictures and the
// textures the pool creates per steady frame (there must be none).

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/VideoEffect.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/renderer/ISFRenderer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/ShaderFolderWriter.h"
#include "values/BeatSource.h"

#include "RawPassBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;
constexpr int trackCount = 8;
constexpr int effectsPerTrack = 3;

// One effect, written once for both paths. In the body $UV is the pixel's normalised position,
// $PIXEL(p) samples the input image there and $OUT is the output colour. Each has one float
// input, which both paths leave at its default.
struct Effect
{
    std::string_view name;
    std::string_view input;
    float defaultValue;
    float min;
    float max;
    std::string_view body;
};

const std::array<Effect, 8> effects { {
    { "Wash", "amount", 0.3f, 0.0f, 1.0f,
      "vec4 c = $PIXEL($UV); $OUT = vec4(mix(c.rgb, vec3($UV, 0.5), amount), 1.0);" },
    { "Gain", "gain", 1.1f, 0.0f, 2.0f, qv::bench::effectBody::gain },
    { "Invert", "amount", 0.5f, 0.0f, 1.0f,
      "vec4 c = $PIXEL($UV); $OUT = vec4(mix(c.rgb, 1.0 - c.rgb, amount), c.a);" },
    { "Blur", "radius", 2.0f, 0.0f, 8.0f, qv::bench::effectBody::blur },
    { "Pixelate", "cells", 128.0f, 4.0f, 256.0f, qv::bench::effectBody::pixelate },
    { "Vignette", "strength", 0.8f, 0.0f, 1.0f, qv::bench::effectBody::vignette },
    { "Wave", "depth", 0.01f, 0.0f, 0.1f, qv::bench::effectBody::wave },
    { "Stripes", "amount", 0.2f, 0.0f, 1.0f,
      "vec4 c = $PIXEL($UV); $OUT = vec4(c.rgb + amount * step(0.5, fract($UV.y * 40.0)), 1.0);" },
} };

// The effect of a track's place in its chain.
const Effect& effectAt (int track, int slot)
{
    return effects[static_cast<std::size_t> ((track * effectsPerTrack + slot) % static_cast<int> (effects.size()))];
}

std::string isfSource (const Effect& effect)
{
    return qv::bench::isfSource ("{ \"NAME\": \"" + std::string (effect.input) + "\", \"TYPE\": \"float\", \"DEFAULT\": "
                                     + std::to_string (effect.defaultValue) + ", \"MIN\": " + std::to_string (effect.min)
                                     + ", \"MAX\": " + std::to_string (effect.max) + " }",
                                 effect.body);
}

using qv::bench::onRenderQueue;
using qv::bench::settle;
using qv::bench::ScratchFolder;

// The beat stands still, so the clock, and with it every effect's TIME, stays at 0.
class StillBeat final : public qv::BeatSource
{
public:
    double beatAtTime (std::uint64_t, double) const override { return 0.0; }
    double tempo() const override { return 120.0; }
};

// The project through the main renderer: eight tracks of three items over online shaders.
class EngineComposition
{
public:
    explicit EngineComposition (const ScratchFolder& scratch)
        : writer (scratch.path / "shaders", scratch.path / "shadersTemp")
    {
        qv::setSharedRenderSize (qv::RenderSize (qv::RenderSize::Size::p1280x720, qv::RenderSize::AspectRatio::r16x9));
        qv::Project::TrackList tracks;
        for (int track = 0; track < trackCount; ++track)
        {
            qv::Chain::EffectList items;
            for (int slot = 0; slot < effectsPerTrack; ++slot)
            {
                const auto& effect = effectAt (track, slot);
                qv::Json record = qv::Json::object();
                record["id"] = std::string (effect.name) + "-" + std::to_string (track) + "-bench";
                record["title"] = effect.name;
                record["rawFragmentSource"] = isfSource (effect);
                record["rawVertexSource"] = "";
                const auto scene = std::make_shared<qv::ISFSceneWrapper> (qv::fromJson<qv::ISFShaderResponse> (record), writer);
                items.push_back (std::make_shared<qv::VideoEffect> (qv::ISFRenderWrapper::isf (scene)));
            }
            tracks.push_back (qv::Track::make (qv::Track::ChainList { std::make_shared<qv::Chain> (std::move (items)) }, true));
        }
        project->setTracks (std::move (tracks));
        renderer->setBeatSource (std::make_shared<StillBeat>());
        renderer->attach (project, nullptr);

        // The first frames load the scenes and ask the main thread for their parameters.
        for (int i = 0; i < 3; ++i)
        {
            onRenderQueue ([&] { frame(); });
            settle();
        }
    }

    ~EngineComposition()
    {
        onRenderQueue ([&] { renderer->attach (nullptr, nullptr); });
        project->setTracks ({});
        settle();
    }

    // Render thread: one frame as the loop renders it; the latest frame.
    const std::shared_ptr<qv::FrameBuffer>& frame()
    {
        renderer->render();
        qv::GPUBufferPool::shared().endFrame();
        return renderer->latestTexture();
    }

private:
    qv::ShaderFolderWriter writer;
    std::shared_ptr<qv::Project> project = qv::Project::make();
    std::shared_ptr<qv::ISFRenderer> renderer = std::make_shared<qv::ISFRenderer>();
};

// The same 24 programs in plain GL, over a black start, two targets taken turn about.
class RawComposition
{
public:
    // Render thread.
    RawComposition()
        : vertices (qv::GLVertexArray::create())
    {
        for (int track = 0; track < trackCount; ++track)
            for (int slot = 0; slot < effectsPerTrack; ++slot)
            {
                const auto& effect = effectAt (track, slot);
                passes.push_back ({ qv::bench::buildRawProgram (effect.name, "uniform float " + std::string (effect.input) + ";",
                                                                effect.body),
                                    {}, effect.defaultValue });
                auto& pass = passes.back();
                const auto program = pass.program.get();
                pass.at = { glGetUniformLocation (program, "inputImage"), glGetUniformLocation (program, "RENDERSIZE"),
                            glGetUniformLocation (program, "TIME"),
                            glGetUniformLocation (program, std::string (effect.input).c_str()) };
            }
        black = qv::GPUBufferPool::shared().allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
        black->bindForDrawing();
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        for (auto& target : targets)
            target = qv::GPUBufferPool::shared().allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
    }

    ~RawComposition() { passes.clear(); }

    // Render thread: one frame from the black start; the last pass's output.
    const std::shared_ptr<qv::GPUBuffer>& frame()
    {
        return qv::bench::drawPasses (
            vertices, passes.size(), *black, targets, [&] (std::size_t i) { return passes[i].program.get(); },
            [&] (std::size_t i) {
                const auto& pass = passes[i];
                glUniform1i (pass.at.image, 0);
                glUniform2f (pass.at.size, static_cast<float> (frameWidth), static_cast<float> (frameHeight));
                glUniform1f (pass.at.time, 0.0f);
                glUniform1f (pass.at.value, pass.value);
            });
    }

private:
    struct Locations
    {
        GLint image, size, time, value;
    };
    struct Pass
    {
        qv::GLProgram program;
        Locations at;
        float value;
    };

    qv::GLVertexArray vertices;
    std::vector<Pass> passes;
    std::shared_ptr<qv::GPUBuffer> black;
    std::array<std::shared_ptr<qv::GPUBuffer>, 2> targets;
};

struct Bench
{
    Bench()
        : engine (scratch)
    {
        onRenderQueue ([&] { raw = std::make_unique<RawComposition>(); });
    }

    ~Bench()
    {
        onRenderQueue ([&] { raw.reset(); });
    }

    ScratchFolder scratch;
    EngineComposition engine;
    std::unique_ptr<RawComposition> raw;
};

// Buffers the pool hands the engine in one steady frame: one per pass drawn.
double buffersPerFrame (Bench& bench)
{
    double taken = 0.0;
    onRenderQueue ([&] {
        const auto before = qv::GPUBufferPool::shared().counters();
        bench.engine.frame();
        const auto after = qv::GPUBufferPool::shared().counters();
        taken = static_cast<double> ((after.reuses + after.texturesCreated) - (before.reuses + before.texturesCreated));
    });
    return taken;
}

} // namespace

int main (int argc, char** argv)
{
    qv::bench::initialize (argc, argv);
    Bench bench;
    const int difference = qv::bench::reportDifference (
        [&] { return qv::bench::largestDifference (bench.engine.frame(), *bench.raw->frame()); });

    qv::bench::runPair (
        "engine/8_tracks_x_3_effects_1280x720",
        [&] (benchmark::State& state) { qv::bench::timeFrames (state, [&] { return bench.engine.frame().get(); }); },
        "raw_gl/24_passes_1280x720",
        [&] (benchmark::State& state) { qv::bench::timeFrames (state, [&] { return bench.raw->frame().get(); }); },
        "one composed frame", "<= 1.15");

    const auto created = qv::bench::texturesCreatedPerSteadyFrame ([&] { bench.engine.frame(); });
    // Every pass beyond the 24 effects (a blend that does not pass its frame through) shows here.
    std::printf ("buffers the engine takes per frame: %.0f (raw GL draws %d passes)\n", buffersPerFrame (bench),
                 trackCount * effectsPerTrack);
    return qv::bench::finish (created, difference);
}
