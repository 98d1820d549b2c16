// A chain of eight effect passes at 1280x720 through the engine (eight scene wrappers, each
// rendering the previous one's output, with their parameters pushed as in a frame) side by side
// with the same eight fragment programs drawn raw: one full-screen triangle each, the same input
// texture, uniforms set by hand. Each frame ends with glFinish. Prints wall time, the render
// thread's CPU time and the GPU time per frame of both with their ratios, and the textures the
// pool creates per frame in steady state (there must be none).

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"
#include "project/Project.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/wrapper/ISFSceneWrapper.h"
#include "render/wrapper/ISFShaderResponse.h"
#include "render/wrapper/ShaderFolderWriter.h"
#include "values/BoolValue.h"
#include "values/ColorConversion.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"
#include "values/Parameter.h"
#include "values/SelectValue.h"

#include "RawPassBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

// One effect, written once for both paths. In the body $UV is the pixel's normalised position,
// $PIXEL(p) samples the input image there and $OUT is the output colour.
struct Effect
{
    std::string_view name;
    // The ISF inputs besides the main image, as a header lists them.
    std::string_view isfInputs;
    // The same inputs as uniforms of the raw program.
    std::string_view rawUniforms;
    std::string_view body;
};

const std::array<Effect, 8> effects { {
    { "Gain", R"({ "NAME": "gain", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 2.0 })",
      "uniform float gain;", qv::bench::effectBody::gain },
    { "Tint", R"({ "NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.8, 0.6, 1.0] })",
      "uniform vec4 tint;",
      "vec4 c = $PIXEL($UV); $OUT = vec4(mix(c.rgb, c.rgb * tint.rgb, 0.5), c.a);" },
    { "Invert", R"({ "NAME": "amount", "TYPE": "float", "DEFAULT": 0.5 }, { "NAME": "enabled", "TYPE": "bool", "DEFAULT": true })",
      "uniform float amount; uniform bool enabled;",
      "vec4 c = $PIXEL($UV); $OUT = enabled ? vec4(mix(c.rgb, 1.0 - c.rgb, amount), c.a) : c;" },
    { "Blur", R"({ "NAME": "radius", "TYPE": "float", "DEFAULT": 2.0, "MIN": 0.0, "MAX": 8.0 })",
      "uniform float radius;", qv::bench::effectBody::blur },
    { "Pixelate", R"({ "NAME": "cells", "TYPE": "float", "DEFAULT": 128.0, "MIN": 4.0, "MAX": 256.0 })",
      "uniform float cells;", qv::bench::effectBody::pixelate },
    { "Vignette", R"({ "NAME": "strength", "TYPE": "float", "DEFAULT": 0.8 })",
      "uniform float strength;", qv::bench::effectBody::vignette },
    { "Swap", R"({ "NAME": "mode", "TYPE": "long", "VALUES": [0, 1, 2], "LABELS": ["RGB", "GBR", "BRG"], "DEFAULT": 0 })",
      "uniform int mode;",
      "vec4 c = $PIXEL($UV); $OUT = mode == 0 ? c : (mode == 1 ? c.gbra : c.brga);" },
    { "Wave", R"({ "NAME": "depth", "TYPE": "float", "DEFAULT": 0.01, "MIN": 0.0, "MAX": 0.1 })",
      "uniform float depth;", qv::bench::effectBody::wave },
} };

std::string isfSource (const Effect& effect) { return qv::bench::isfSource (effect.isfInputs, effect.body); }

using qv::bench::onRenderQueue;
using qv::bench::settle;
using qv::bench::ScratchFolder;

// The parameter values of the chain, in 0..1 as controls set them (and as the raw path sends
// them, scaled into each input's range).
struct Settings
{
    float gain = 0.9f;         // of 0..2
    float amount = 0.25f;
    bool enabled = true;
    float radius = 0.25f;      // of 0..8
    float cells = 0.5f;        // of 4..256
    float strength = 0.7f;
    std::int64_t mode = 1;
    float depth = 0.2f;        // of 0..0.1
    std::array<float, 3> tintHSV { 0.1f, 0.4f, 1.0f };
};

float scaled (float normalised, float min, float max) { return min + (max - min) * normalised; }

// The clock every effect of the chain follows.
constexpr qv::TimeWrapper chainTime { qv::TimeSource::time, qv::TimeMultiplier::x64 };

class BenchProject final : public qv::RenderProject
{
public:
    const qv::GlobalTime& clock() const override { return model.clock(); }
    const qv::ManualModSources& modSources() const override { return model.modSources(); }
    const qv::ISFRenderKit& renderKit() const override { return kit; }

    qv::Project model;
    qv::ISFRenderKit kit;
};

// The effect chain through the engine: eight scene wrappers over online shaders whose files are
// written to the scratch folder.
class EngineChain
{
public:
    EngineChain (const ScratchFolder& scratch, const Settings& settings)
        : writer (scratch.path / "shaders", scratch.path / "shadersTemp")
    {
        for (const auto& effect : effects)
        {
            qv::Json record = qv::Json::object();
            record["id"] = std::string (effect.name) + "0000000";
            record["title"] = effect.name;
            record["rawFragmentSource"] = isfSource (effect);
            record["rawVertexSource"] = "";
            wrappers.push_back (std::make_shared<qv::ISFSceneWrapper> (qv::fromJson<qv::ISFShaderResponse> (record), writer));
        }

        // The first frame loads the scenes and asks the main thread for their parameters.
        onRenderQueue ([&] { frame (nullptr); });
        settle();
        apply (settings);
        settle();
    }

    const BenchProject& renderProject() const noexcept { return project; }

    // Render thread: one frame of the chain from the input; the last pass's output.
    std::shared_ptr<qv::FrameBuffer> frame (const std::shared_ptr<qv::FrameBuffer>& input)
    {
        std::shared_ptr<qv::FrameBuffer> current = input;
        for (const auto& wrapper : wrappers)
            current = wrapper->render (project, nullptr, current, chainTime, size());
        qv::GPUBufferPool::shared().endFrame();
        return current;
    }

    ~EngineChain()
    {
        // Scenes and buffers go on the thread that holds the context.
        onRenderQueue ([&] { wrappers.clear(); });
    }

private:
    static qv::RenderSize size()
    {
        qv::RenderSize renderSize;
        renderSize.width = frameWidth;
        renderSize.height = frameHeight;
        return renderSize;
    }

    std::shared_ptr<qv::Parameter> parameter (std::size_t effect, std::string_view name) const
    {
        for (const auto& each : wrappers[effect]->parameters().get())
            if (each->name() == name)
                return each;
        std::fprintf (stderr, "effect %zu has no parameter %s\n", effect, std::string (name).c_str());
        std::exit (2);
    }

    template <class Value>
    std::shared_ptr<Value> value (std::size_t effect, std::string_view name) const
    {
        return std::get<std::shared_ptr<Value>> (parameter (effect, name)->value());
    }

    // Main thread: the controls set the values, as a person at the screen does.
    void apply (const Settings& settings) const
    {
        value<qv::FloatValue> (0, "gain")->setValueFromControl (settings.gain);
        const auto tint = value<qv::ColorValue> (1, "tint");
        tint->h().setValueFromControl (settings.tintHSV[0]);
        tint->s().setValueFromControl (settings.tintHSV[1]);
        tint->v().setValueFromControl (settings.tintHSV[2]);
        value<qv::FloatValue> (2, "amount")->setValueFromControl (settings.amount);
        value<qv::BoolValue> (2, "enabled")->setIsOn (settings.enabled);
        value<qv::FloatValue> (3, "radius")->setValueFromControl (settings.radius);
        value<qv::FloatValue> (4, "cells")->setValueFromControl (settings.cells);
        value<qv::FloatValue> (5, "strength")->setValueFromControl (settings.strength);
        value<qv::SelectValue> (6, "mode")->setSelected (settings.mode);
        value<qv::FloatValue> (7, "depth")->setValueFromControl (settings.depth);
    }

    qv::ShaderFolderWriter writer;
    BenchProject project;
    std::vector<std::shared_ptr<qv::ISFSceneWrapper>> wrappers;
};

// The same programs in plain GL: one program per effect, two targets taken turn about.
class RawChain
{
public:
    // Render thread.
    explicit RawChain (const Settings& chainSettings)
        : settings (chainSettings), vertices (qv::GLVertexArray::create())
    {
        for (const auto& effect : effects)
        {
            programs.push_back (qv::bench::buildRawProgram (effect.name, effect.rawUniforms, effect.body));
            locations.push_back (locationsOf (programs.size() - 1, programs.back().get()));
        }
        for (auto& target : targets)
            target = qv::GPUBufferPool::shared().allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
    }

    // Render thread: one frame from the input texture; the last pass's output.
    std::shared_ptr<qv::GPUBuffer> frame (const qv::GPUBuffer& input, float time)
    {
        return qv::bench::drawPasses (
            vertices, programs.size(), input, targets, [&] (std::size_t i) { return programs[i].get(); },
            [&] (std::size_t i) { setUniforms (i, time); });
    }

    ~RawChain()
    {
        programs.clear();
    }

private:
    // Locations of the uniforms a program sets: the three every effect has, then its own two at most.
    struct Locations
    {
        GLint image, size, time, first, second;
    };

    static Locations locationsOf (std::size_t effect, unsigned int program)
    {
        static constexpr std::array<std::array<const char*, 2>, 8> own { {
            { "gain", "" }, { "tint", "" }, { "amount", "enabled" }, { "radius", "" },
            { "cells", "" }, { "strength", "" }, { "mode", "" }, { "depth", "" },
        } };
        const auto location = [program] (const char* name) { return glGetUniformLocation (program, name); };
        return { location ("inputImage"), location ("RENDERSIZE"), location ("TIME"),
                 location (own[effect][0]), location (own[effect][1]) };
    }

    // The values the engine's parameters send, set as a plain renderer sets them each frame.
    void setUniforms (std::size_t effect, float time) const
    {
        const auto& at = locations[effect];
        glUniform1i (at.image, 0);
        glUniform2f (at.size, static_cast<float> (frameWidth), static_cast<float> (frameHeight));
        glUniform1f (at.time, time);
        switch (effect)
        {
            case 0: glUniform1f (at.first, scaled (settings.gain, 0.0f, 2.0f)); break;
            case 1:
            {
                const auto rgb = qv::hsvToRGB ({ settings.tintHSV[0], settings.tintHSV[1], settings.tintHSV[2] });
                glUniform4f (at.first, rgb.r, rgb.g, rgb.b, 1.0f);
                break;
            }
            case 2:
                glUniform1f (at.first, settings.amount);
                glUniform1i (at.second, settings.enabled ? 1 : 0);
                break;
            case 3: glUniform1f (at.first, scaled (settings.radius, 0.0f, 8.0f)); break;
            case 4: glUniform1f (at.first, scaled (settings.cells, 4.0f, 256.0f)); break;
            case 5: glUniform1f (at.first, settings.strength); break;
            case 6: glUniform1i (at.first, static_cast<int> (settings.mode)); break;
            case 7: glUniform1f (at.first, scaled (settings.depth, 0.0f, 0.1f)); break;
            default: break;
        }
    }

    Settings settings;
    qv::GLVertexArray vertices;
    std::vector<qv::GLProgram> programs;
    std::vector<Locations> locations;
    std::array<std::shared_ptr<qv::GPUBuffer>, 2> targets;
};

// Render thread: a 1280x720 input of smooth colour.
std::shared_ptr<qv::GPUBuffer> makeInput()
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (frameWidth * frameHeight * 4));
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
        {
            const auto i = static_cast<std::size_t> ((y * frameWidth + x) * 4);
            pixels[i] = static_cast<std::uint8_t> (x * 255 / frameWidth);
            pixels[i + 1] = static_cast<std::uint8_t> (y * 255 / frameHeight);
            pixels[i + 2] = static_cast<std::uint8_t> ((x + y) & 0xff);
            pixels[i + 3] = 255;
        }
    auto input = qv::GPUBufferPool::shared().allocate (frameWidth, frameHeight, qv::PixelFormat::rgba8);
    input->upload (pixels);
    return input;
}

struct Bench
{
    Bench()
        : engine (scratch, settings)
    {
        onRenderQueue ([&] {
            input = makeInput();
            raw = std::make_unique<RawChain> (settings);
        });
    }

    ~Bench()
    {
        onRenderQueue ([&] {
            raw.reset();
            input.reset();
        });
    }

    // The time the engine renders at: the clock never moves here, so it is the same every frame.
    float time() const
    {
        return static_cast<float> (qv::ISFSceneWrapper::renderTime (engine.renderProject(), chainTime));
    }

    ScratchFolder scratch;
    Settings settings;
    EngineChain engine;
    std::shared_ptr<qv::GPUBuffer> input;
    std::unique_ptr<RawChain> raw;
};

} // namespace

int main (int argc, char** argv)
{
    qv::bench::initialize (argc, argv);
    Bench bench;
    const int difference = qv::bench::reportDifference ([&] {
        const auto engineFrame = bench.engine.frame (bench.input);
        return qv::bench::largestDifference (engineFrame, *bench.raw->frame (*bench.input, bench.time()));
    });

    const float time = bench.time();
    qv::bench::PairedRun run;
    run.add ([&] { bench.engine.frame (bench.input); }, [&] { bench.raw->frame (*bench.input, time); },
             { "one frame of the chain of 8", "<= 1.10", "" });
    run.run();

    const auto created = qv::bench::texturesCreatedPerSteadyFrame ([&] { bench.engine.frame (bench.input); });
    return qv::bench::finish (created, difference);
}
