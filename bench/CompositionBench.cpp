// A whole frame of eight tracks, each a chain of three effects, at 1280x720 through the main
// renderer (the clock, the black base, every track's chain and mixer, the texture store and the
// master mix) side by side with the same fragment programs drawn raw: one full-screen triangle
// each, each reading the previous one's output, uniforms set by hand. Two mixes: every mixer at
// full dry/wet with black-out, where the mixers pass their frames through and the frame is the 24
// effect passes; and the mix a person plays, the track faders and the master below full, where
// each track's blend and the master mix are drawn too (33 passes), on the raw side by the same
// blend shaders over the same targets. Each frame ends with glFinish. Prints wall time, the
// render thread's CPU time and the GPU time per frame of both sides with their ratios, the
// largest difference between their pictures and the textures the pool creates per steady frame
// (there must be none).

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
#include "render/mix/ISFMixer.h"
#include "render/renderer/ISFRenderer.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/ShaderFolderWriter.h"
#include "values/BeatSource.h"
#include "values/FloatValue.h"

#include "RawPassBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// How the mixers stand: all at full dry/wet with black-out (each passes its frame through), or the
// track faders and the master below full, as a person plays, so every blend is drawn.
struct MixLevels
{
    const char* name;
    float trackFader;
    float master;

    bool blendsDrawn() const noexcept { return trackFader < 1.0f || master < 1.0f; }
};

constexpr MixLevels fullMix { "mixers at full", 1.0f, 1.0f };
constexpr MixLevels playedMix { "faders and master below full", 0.8f, 0.9f };

// The project through the main renderer: eight tracks of three items over online shaders.
class EngineComposition
{
public:
    EngineComposition (const ScratchFolder& scratch, const MixLevels& levels)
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
            auto made = qv::Track::make (qv::Track::ChainList { std::make_shared<qv::Chain> (std::move (items)) }, true);
            // The track's mixer follows its fader.
            made->fader().setValueFromControl (levels.trackFader);
            tracks.push_back (std::move (made));
        }
        project->setTracks (std::move (tracks));
        project->mixer().dryWet().setValueFromControl (levels.master);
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

    // The amounts and the shader of the track and master mixers as the renderer uses them, for
    // the raw side to draw the same blends. Render thread, after a frame.
    struct Blend
    {
        float amount;
        qv::BlendMode mode;
    };
    Blend trackBlend (int track) const
    {
        const auto& mixer = project->tracks().get()[static_cast<std::size_t> (track)]->mixer();
        return { mixer.dryWet().renderedValue(), mixer.activeBlendMode() };
    }
    Blend masterBlend() const { return { project->mixer().dryWet().renderedValue(), project->mixer().activeBlendMode() }; }

private:
    qv::ShaderFolderWriter writer;
    std::shared_ptr<qv::Project> project = qv::Project::make();
    std::shared_ptr<qv::ISFRenderer> renderer = std::make_shared<qv::ISFRenderer>();
};

// The same programs in plain GL over a black start: the chain passes into two targets taken turn
// about, each track's blend of the composite and its chain into two more, the master mix into a
// fifth. With the mixers at full there are no blends and the 24 passes follow one another.
class RawComposition
{
public:
    // Render thread, after the engine rendered a frame.
    explicit RawComposition (const EngineComposition& engine, bool blendsDrawn)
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
        if (blendsDrawn)
        {
            for (int track = 0; track < trackCount; ++track)
                trackBlends.push_back (std::make_unique<qv::bench::RawBlend> (engine.trackBlend (track).mode, engine.trackBlend (track).amount));
            masterBlend = std::make_unique<qv::bench::RawBlend> (engine.masterBlend().mode, engine.masterBlend().amount);
        }
        auto& pool = qv::GPUBufferPool::shared();
        black = pool.allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
        black->bindForDrawing();
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        for (auto* group : { &chainTargets, &compositeTargets })
            for (auto& target : *group)
                target = pool.allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
        masterTarget = pool.allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
    }

    ~RawComposition()
    {
        passes.clear();
        trackBlends.clear();
        masterBlend.reset();
    }

    // Render thread: one frame from the black start; the last pass's output.
    const qv::GPUBuffer* frame()
    {
        glBindVertexArray (vertices.get());
        const qv::GPUBuffer* composite = black.get();
        std::size_t drawn = 0;
        for (int track = 0; track < trackCount; ++track)
        {
            const qv::GPUBuffer* current = composite;
            for (int slot = 0; slot < effectsPerTrack; ++slot, ++drawn)
            {
                const auto& pass = passes[drawn];
                const auto& target = *chainTargets[drawn % 2];
                qv::bench::drawPass (pass.program.get(), target, { current }, [&] {
                    glUniform1i (pass.at.image, 0);
                    glUniform2f (pass.at.size, static_cast<float> (frameWidth), static_cast<float> (frameHeight));
                    glUniform1f (pass.at.time, 0.0f);
                    glUniform1f (pass.at.value, pass.value);
                });
                current = &target;
            }
            if (trackBlends.empty())
                composite = current;
            else
            {
                const auto& target = *compositeTargets[static_cast<std::size_t> (track) % 2];
                trackBlends[static_cast<std::size_t> (track)]->draw (*composite, *current, target);
                composite = &target;
            }
        }
        if (masterBlend != nullptr)
        {
            masterBlend->draw (*black, *composite, *masterTarget);
            composite = masterTarget.get();
        }
        glBindVertexArray (0);
        glUseProgram (0);
        glActiveTexture (GL_TEXTURE0);
        return composite;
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
    std::vector<std::unique_ptr<qv::bench::RawBlend>> trackBlends;
    std::unique_ptr<qv::bench::RawBlend> masterBlend;
    std::shared_ptr<qv::GPUBuffer> black;
    std::array<std::shared_ptr<qv::GPUBuffer>, 2> chainTargets;
    std::array<std::shared_ptr<qv::GPUBuffer>, 2> compositeTargets;
    std::shared_ptr<qv::GPUBuffer> masterTarget;
};

// One mix of the composition through both paths.
struct Case
{
    Case (const ScratchFolder& scratch, const MixLevels& mixLevels)
        : levels (mixLevels), engine (scratch, mixLevels)
    {
        onRenderQueue ([&] { raw = std::make_unique<RawComposition> (engine, levels.blendsDrawn()); });
    }

    ~Case()
    {
        onRenderQueue ([&] { raw.reset(); });
    }

    // Buffers the pool hands the engine in one steady frame: one per pass drawn.
    double buffersPerFrame()
    {
        return qv::bench::buffersTakenPerFrame ([&] { engine.frame(); });
    }

    int passesDrawnRaw() const
    {
        return trackCount * effectsPerTrack + (levels.blendsDrawn() ? trackCount + 1 : 0);
    }

    MixLevels levels;
    EngineComposition engine;
    std::unique_ptr<RawComposition> raw;
};

// Render thread: the largest channel difference between the two paths' pictures.
int difference (Case& each)
{
    const auto engineFrame = each.engine.frame();
    const auto* rawFrame = each.raw->frame();
    return qv::bench::largestDifference (engineFrame, *rawFrame);
}

} // namespace

int main (int argc, char** argv)
{
    qv::bench::initialize (argc, argv);
    ScratchFolder scratch;
    Case full (scratch, fullMix);
    Case played (scratch, playedMix);

    int worst = 0;
    for (auto* each : { &full, &played })
    {
        std::printf ("%s: ", each->levels.name);
        worst = std::max (worst, qv::bench::reportDifference ([&] { return difference (*each); }));
    }

    qv::bench::PairedRun run;
    run.add ([&] { full.engine.frame(); }, [&] { full.raw->frame(); },
             { "one frame, mixers at full (24 passes)", "<= 1.05", "<= 1.10" });
    run.add ([&] { played.engine.frame(); }, [&] { played.raw->frame(); },
             { "one composed frame, faders 0.8 and master 0.9 (33 passes, every blend drawn)", "<= 1.05", "<= 1.10" });
    run.run();

    double created = 0.0;
    for (auto* each : { &full, &played })
    {
        created += qv::bench::texturesCreatedPerSteadyFrame ([&] { each->engine.frame(); });
        // Every pass beyond those the raw side draws (a blend that should pass its frame through) shows here.
        std::printf ("%s: buffers the engine takes per frame: %.0f (raw GL draws %d passes)\n", each->levels.name,
                     each->buffersPerFrame(), each->passesDrawnRaw());
    }
    return qv::bench::finish (created, worst);
}
