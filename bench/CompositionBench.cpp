// A whole frame of eight tracks, each a chain of three effects, at 1280x720 through the main
// renderer (the clock, the black base, every track's chain and mixer, the texture store and the
// master mix) side by side with the same 24 fragment programs drawn raw: one full-screen triangle
// each, each reading the previous one's output, uniforms set by hand. Each frame ends with
// glFinish. Prints the ratio of the two, the largest difference between their pictures and the
// textures the pool creates per steady frame (there must be none).

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLProgramBuilder.h"
#include "plugin/GlobalState.h"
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

#include "MedianReporter.h"
#include "render/gpu/GPUTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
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
    { "Gain", "gain", 1.1f, 0.0f, 2.0f,
      "$OUT = vec4($PIXEL($UV).rgb * gain, 1.0);" },
    { "Invert", "amount", 0.5f, 0.0f, 1.0f,
      "vec4 c = $PIXEL($UV); $OUT = vec4(mix(c.rgb, 1.0 - c.rgb, amount), c.a);" },
    { "Blur", "radius", 2.0f, 0.0f, 8.0f,
      "vec2 d = radius / RENDERSIZE;"
      "$OUT = ($PIXEL($UV) * 4.0 + $PIXEL($UV + vec2(d.x, 0.0)) + $PIXEL($UV - vec2(d.x, 0.0))"
      " + $PIXEL($UV + vec2(0.0, d.y)) + $PIXEL($UV - vec2(0.0, d.y))) / 8.0;" },
    { "Pixelate", "cells", 128.0f, 4.0f, 256.0f,
      "vec2 cell = floor($UV * cells) / cells; $OUT = $PIXEL(cell + 0.5 / cells);" },
    { "Vignette", "strength", 0.8f, 0.0f, 1.0f,
      "float d = distance($UV, vec2(0.5)); $OUT = $PIXEL($UV) * (1.0 - strength * d * d);" },
    { "Wave", "depth", 0.01f, 0.0f, 0.1f,
      "vec2 p = $UV + vec2(sin($UV.y * 40.0 + TIME) * depth, 0.0); $OUT = $PIXEL(p);" },
    { "Stripes", "amount", 0.2f, 0.0f, 1.0f,
      "vec4 c = $PIXEL($UV); $OUT = vec4(c.rgb + amount * step(0.5, fract($UV.y * 40.0)), 1.0);" },
} };

// The effect of a track's place in its chain.
const Effect& effectAt (int track, int slot)
{
    return effects[static_cast<std::size_t> ((track * effectsPerTrack + slot) % static_cast<int> (effects.size()))];
}

std::string replaced (std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

std::string isfSource (const Effect& effect)
{
    auto body = replaced (std::string (effect.body), "$PIXEL(", "IMG_NORM_PIXEL(inputImage, ");
    body = replaced (replaced (std::move (body), "$UV", "isf_FragNormCoord"), "$OUT", "gl_FragColor");
    return "/*{ \"ISFVSN\": \"2\", \"INPUTS\": [ { \"NAME\": \"inputImage\", \"TYPE\": \"image\" }, { \"NAME\": \""
         + std::string (effect.input) + "\", \"TYPE\": \"float\", \"DEFAULT\": " + std::to_string (effect.defaultValue)
         + ", \"MIN\": " + std::to_string (effect.min) + ", \"MAX\": " + std::to_string (effect.max)
         + " } ] }*/\nvoid main() { " + body + " }\n";
}

constexpr std::string_view rawVertexSource = R"(#version 330 core
out vec2 uv;
void main()
{
    // One triangle over the whole viewport: (0, 0), (2, 0), (0, 2) in texture coordinates.
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

std::string rawFragmentSource (const Effect& effect)
{
    auto body = replaced (std::string (effect.body), "$PIXEL(", "texture(inputImage, ");
    body = replaced (replaced (std::move (body), "$UV", "uv"), "$OUT", "fragColor");
    return "#version 330 core\nin vec2 uv;\nout vec4 fragColor;\nuniform sampler2D inputImage;\n"
           "uniform vec2 RENDERSIZE;\nuniform float TIME;\nuniform float "
         + std::string (effect.input) + ";\nvoid main() { " + body + " }\n";
}

template <class Block>
void onRenderQueue (Block&& block)
{
    qv::GlobalState::renderQueue().sync ([&] {
        qv::GLPlatform::shared().makeCurrent();
        block();
    });
}

void settle()
{
    do
        qv::GlobalState::renderQueue().sync ([] {});
    while (qv::MainQueue::shared().pump() > 0);
}

// The beat stands still, so the clock, and with it every effect's TIME, stays at 0.
class StillBeat final : public qv::BeatSource
{
public:
    double beatAtTime (std::uint64_t, double) const override { return 0.0; }
    double tempo() const override { return 120.0; }
};

// A folder of the benchmark's own for the shader files, removed at the end.
struct ScratchFolder
{
    ScratchFolder()
        : path (std::filesystem::temp_directory_path() / ("quorvela-bench-" + std::to_string (std::random_device {}())))
    {
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
    std::filesystem::path path;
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
                auto built = qv::buildGLProgram (rawVertexSource, rawFragmentSource (effect));
                if (auto* failure = std::get_if<qv::GLBuildError> (&built))
                {
                    std::fprintf (stderr, "%s: %s\n", std::string (effect.name).c_str(), failure->message().c_str());
                    std::exit (2);
                }
                passes.push_back ({ std::move (std::get<qv::GLProgram> (built)), {}, effect.defaultValue });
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
        const qv::GPUBuffer* source = black.get();
        glBindVertexArray (vertices.get());
        glActiveTexture (GL_TEXTURE0);
        for (std::size_t i = 0; i < passes.size(); ++i)
        {
            const auto& target = targets[i % 2];
            target->bindForDrawing();
            const auto& pass = passes[i];
            glUseProgram (pass.program.get());
            glBindTexture (GL_TEXTURE_2D, source->texture());
            glUniform1i (pass.at.image, 0);
            glUniform2f (pass.at.size, static_cast<float> (frameWidth), static_cast<float> (frameHeight));
            glUniform1f (pass.at.time, 0.0f);
            glUniform1f (pass.at.value, pass.value);
            glDrawArrays (GL_TRIANGLES, 0, 3);
            source = target.get();
        }
        glBindVertexArray (0);
        glUseProgram (0);
        return targets[(passes.size() - 1) % 2];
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

void engineFrame (benchmark::State& state, Bench& bench)
{
    onRenderQueue ([&] {
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (bench.engine.frame().get());
            glFinish();
        }
    });
}

void rawFrame (benchmark::State& state, Bench& bench)
{
    onRenderQueue ([&] {
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (bench.raw->frame().get());
            glFinish();
        }
    });
}

// Textures the pool creates per frame over 100 engine frames after warming up.
double texturesCreatedPerSteadyFrame (Bench& bench)
{
    double created = 0.0;
    onRenderQueue ([&] {
        for (int frame = 0; frame < 5; ++frame)
            bench.engine.frame();
        const auto before = qv::GPUBufferPool::shared().counters().texturesCreated;
        for (int frame = 0; frame < 100; ++frame)
            bench.engine.frame();
        created = static_cast<double> (qv::GPUBufferPool::shared().counters().texturesCreated - before) / 100.0;
    });
    return created;
}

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

// The largest difference of one channel between the two paths' frames, in 8-bit steps.
int largestDifference (Bench& bench)
{
    int largest = 0;
    onRenderQueue ([&] {
        const auto engineFrame = std::dynamic_pointer_cast<qv::GPUBuffer> (bench.engine.frame());
        const auto& rawResult = bench.raw->frame();
        if (engineFrame == nullptr)
        {
            largest = 255;
            return;
        }
        const auto a = qv::test::readPixels (*engineFrame);
        const auto b = qv::test::readPixels (*rawResult);
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (static_cast<int> (a[i]) - static_cast<int> (b[i])));
    });
    return largest;
}

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("%s\n", qv::GLPlatform::shared().description().c_str());

    Bench bench;
    // Both paths must draw the same picture, or the comparison says nothing.
    const int difference = largestDifference (bench);
    std::printf ("largest channel difference between the paths: %d of 255\n", difference);

    constexpr auto engineName = "engine/8_tracks_x_3_effects_1280x720";
    constexpr auto rawName = "raw_gl/24_passes_1280x720";
    benchmark::RegisterBenchmark (engineName, [&] (benchmark::State& state) { engineFrame (state, bench); })
        ->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (rawName, [&] (benchmark::State& state) { rawFrame (state, bench); })
        ->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->Unit (benchmark::kMillisecond);

    qv::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto engine = reporter.median (engineName);
    const auto raw = reporter.median (rawName);
    if (engine > 0.0 && raw > 0.0)
        std::printf ("\nengine / raw GL (median, one composed frame): %.3fx (target <= 1.15)\n", engine / raw);

    const auto created = texturesCreatedPerSteadyFrame (bench);
    // Every pass beyond the 24 effects (a blend that does not pass its frame through) shows here.
    std::printf ("buffers the engine takes per frame: %.0f (raw GL draws %d passes)\n", buffersPerFrame (bench),
                 trackCount * effectsPerTrack);
    std::printf ("textures created per steady frame: %.2f (target 0)\n", created);
    benchmark::Shutdown();
    return created == 0.0 && difference <= 2 ? 0 : 1;
}
