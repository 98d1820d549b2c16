#pragma once

// What the benchmarks that set the engine against the same fragment programs drawn in plain GL
// share: the effect body written once for both paths, the raw programs, the render-thread helpers,
// the picture comparison and the timed pair with its ratio.

#include "platform/dispatch/RenderQueue.h"
#include "platform/files/AtomicFile.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLObjects.h"
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLProgramBuilder.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/isf/BundledShaders.h"
#include "render/mix/BlendMode.h"

#include "PairedFrames.h"
#include "render/gpu/GPUTestSupport.h"
#include "support/RenderQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace qv::bench {

// Runs a block on the render thread with the shared context current.
template <class Block>
void onRenderQueue (Block&& block)
{
    renderQueue().sync ([&] {
        GLPlatform::shared().makeCurrent();
        block();
    });
}

// Runs the render queue, then what it posted to the main queue, until neither has more.
using test::settle;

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
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    std::filesystem::path path;
};

inline std::string replaced (std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

// An effect body is written once for both paths: $UV is the pixel's normalised position, $PIXEL(p)
// samples the input image there and $OUT is the output colour.

// The bodies both benchmarks draw, each reading the input named in it.
namespace effectBody {
inline constexpr std::string_view gain = "$OUT = vec4($PIXEL($UV).rgb * gain, 1.0);";
inline constexpr std::string_view blur =
    "vec2 d = radius / RENDERSIZE;"
    "$OUT = ($PIXEL($UV) * 4.0 + $PIXEL($UV + vec2(d.x, 0.0)) + $PIXEL($UV - vec2(d.x, 0.0))"
    " + $PIXEL($UV + vec2(0.0, d.y)) + $PIXEL($UV - vec2(0.0, d.y))) / 8.0;";
inline constexpr std::string_view pixelate = "vec2 cell = floor($UV * cells) / cells; $OUT = $PIXEL(cell + 0.5 / cells);";
inline constexpr std::string_view vignette =
    "float d = distance($UV, vec2(0.5)); $OUT = $PIXEL($UV) * (1.0 - strength * d * d);";
inline constexpr std::string_view wave = "vec2 p = $UV + vec2(sin($UV.y * 40.0 + TIME) * depth, 0.0); $OUT = $PIXEL(p);";
} // namespace effectBody

// The ISF file of a body; inputs are the header's inputs besides the main image.
inline std::string isfSource (std::string_view inputs, std::string_view body)
{
    auto code = replaced (std::string (body), "$PIXEL(", "IMG_NORM_PIXEL(inputImage, ");
    code = replaced (replaced (std::move (code), "$UV", "isf_FragNormCoord"), "$OUT", "gl_FragColor");
    return "/*{ \"ISFVSN\": \"2\", \"INPUTS\": [ { \"NAME\": \"inputImage\", \"TYPE\": \"image\" }, "
         + std::string (inputs) + " ] }*/\nvoid main() { " + code + " }\n";
}

inline constexpr std::string_view rawVertexSource = R"(#version 330 core
out vec2 uv;
void main()
{
    // One triangle over the whole viewport: (0, 0), (2, 0), (0, 2) in texture coordinates.
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The plain fragment program of a body; uniforms declares its inputs besides the image, size and time.
inline std::string rawFragmentSource (std::string_view uniforms, std::string_view body)
{
    auto code = replaced (std::string (body), "$PIXEL(", "texture(inputImage, ");
    code = replaced (replaced (std::move (code), "$UV", "uv"), "$OUT", "fragColor");
    return "#version 330 core\nin vec2 uv;\nout vec4 fragColor;\nuniform sampler2D inputImage;\n"
           "uniform vec2 RENDERSIZE;\nuniform float TIME;\n"
         + std::string (uniforms) + "\nvoid main() { " + code + " }\n";
}

// The fragment program of an ISF shader of one pass as a hand-written one: the header left out,
// its pixel lookups made plain texture reads at the pixel's position, and its uniforms declared
// besides the size and time. Covers what the shipped blend shaders and the example's generators use.
inline std::string rawFragmentSourceOfISF (std::string_view isf, std::string_view uniforms)
{
    std::string code (isf);
    if (const auto opening = code.find ("/*{"); opening != std::string::npos)
        if (const auto closing = code.find ("}*/", opening); closing != std::string::npos)
            code.erase (opening, closing + 3 - opening);
    for (const auto* image : { "inputImage", "topImage" })
        code = replaced (std::move (code), "IMG_THIS_PIXEL (" + std::string (image) + ")",
                         "texture (" + std::string (image) + ", uv)");
    code = replaced (replaced (std::move (code), "isf_FragNormCoord", "uv"), "gl_FragColor", "fragColor");
    return "#version 330 core\nin vec2 uv;\nout vec4 fragColor;\nuniform vec2 RENDERSIZE;\nuniform float TIME;\n"
         + std::string (uniforms) + "\n" + code;
}

// Render thread: a program from the vertex source and a fragment source; one that does not build
// ends the benchmark, as its numbers would mean nothing.
inline GLProgram buildRawProgramFrom (std::string_view name, const std::string& fragmentSource)
{
    auto built = buildGLProgram (rawVertexSource, fragmentSource);
    if (! built)
    {
        std::fprintf (stderr, "%s: %s\n", std::string (name).c_str(), built.error().message().c_str());
        std::exit (2);
    }
    return std::move (built).value();
}

// Render thread: draws one full-screen triangle with the program into the target, the images
// bound to units 0, 1, …; setUniforms runs once the program is in use.
template <class SetUniforms>
void drawPass (GLuint program, const GPUBuffer& target, std::initializer_list<const GPUBuffer*> images, SetUniforms&& setUniforms)
{
    target.bindForDrawing();
    glUseProgram (program);
    GLenum unit = 0;
    for (const auto* image : images)
    {
        glActiveTexture (GL_TEXTURE0 + unit++);
        glBindTexture (GL_TEXTURE_2D, image->texture());
    }
    setUniforms();
    glDrawArrays (GL_TRIANGLES, 0, 3);
}

// A shipped blend shader of the mixers as a plain program, with the amount it mixes by: the lower
// image on unit 0, the upper on unit 1.
class RawBlend
{
public:
    // Render thread.
    RawBlend (BlendMode mode, float mixAmount)
        : amount (mixAmount)
    {
        const auto name = rawValue (mode);
        const auto file = BundledShaders::pathFor (name);
        if (! file)
        {
            std::fprintf (stderr, "no shipped blend shader %s\n", std::string (name).c_str());
            std::exit (2);
        }
        program = buildRawProgramFrom (name, rawFragmentSourceOfISF (readWholeFile (*file), "uniform sampler2D inputImage;\n"
                                                                                            "uniform sampler2D topImage;\n"
                                                                                            "uniform float dryWet;"));
        lower = glGetUniformLocation (program.get(), "inputImage");
        upper = glGetUniformLocation (program.get(), "topImage");
        dryWet = glGetUniformLocation (program.get(), "dryWet");
    }

    // Render thread: lays above over below into the target.
    void draw (const GPUBuffer& below, const GPUBuffer& above, const GPUBuffer& target) const
    {
        drawPass (program.get(), target, { &below, &above }, [&] {
            glUniform1i (lower, 0);
            glUniform1i (upper, 1);
            glUniform1f (dryWet, amount);
        });
    }

private:
    GLProgram program;
    GLint lower = -1, upper = -1, dryWet = -1;
    float amount;
};

// Render thread: the raw program of a body; a program that does not build ends the benchmark,
// as its numbers would mean nothing.
inline GLProgram buildRawProgram (std::string_view name, std::string_view uniforms, std::string_view body)
{
    return buildRawProgramFrom (name, rawFragmentSource (uniforms, body));
}

// Render thread: draws passes one full-screen triangle each, the first reading source and each
// after it the one before, into two targets taken turn about; setUniforms (i) sets pass i's values
// once its program is in use. Returns the last pass's target.
template <class Program, class SetUniforms>
const std::shared_ptr<GPUBuffer>& drawPasses (const GLVertexArray& vertices, std::size_t count, const GPUBuffer& source,
                                              const std::array<std::shared_ptr<GPUBuffer>, 2>& targets,
                                              Program&& programAt, SetUniforms&& setUniforms)
{
    const GPUBuffer* input = &source;
    glBindVertexArray (vertices.get());
    glActiveTexture (GL_TEXTURE0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& target = targets[i % 2];
        target->bindForDrawing();
        glUseProgram (programAt (i));
        glBindTexture (GL_TEXTURE_2D, input->texture());
        setUniforms (i);
        glDrawArrays (GL_TRIANGLES, 0, 3);
        input = target.get();
    }
    glBindVertexArray (0);
    glUseProgram (0);
    return targets[(count - 1) % 2];
}

// Render thread: the largest difference of one channel between two pictures, in 8-bit steps; a
// missing engine picture counts as the largest.
inline int largestDifference (const std::shared_ptr<FrameBuffer>& engineFrame, const GPUBuffer& rawFrame)
{
    const auto engine = std::dynamic_pointer_cast<GPUBuffer> (engineFrame);
    if (engine == nullptr)
        return 255;
    const auto a = test::readPixels (*engine);
    const auto b = test::readPixels (rawFrame);
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (static_cast<int> (a[i]) - static_cast<int> (b[i])));
    return largest;
}

// Sets the benchmark library up and prints the GL the numbers are measured on.
inline void initialize (int& argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("%s\n", GLPlatform::shared().description().c_str());
}

// Render thread, through the queue: the largest channel difference the comparison gives, printed.
// Both paths must draw the same picture, or the timings say nothing.
template <class Comparison>
int reportDifference (Comparison&& compare)
{
    int difference = 255;
    onRenderQueue ([&] { difference = compare(); });
    std::printf ("largest channel difference between the paths: %d of 255\n", difference);
    return difference;
}

// Prints the textures the pool created per steady frame and ends the library; the exit code: 0
// when the engine created none and the pictures agree within two steps.
inline int finish (double texturesCreated, int difference)
{
    std::printf ("textures created per steady frame: %.2f (target 0)\n", texturesCreated);
    benchmark::Shutdown();
    return texturesCreated == 0.0 && difference <= 2 ? 0 : 1;
}

// Buffers the pool hands out over one frame, taken afresh or reused: one per pass the frame draws.
template <class Frame>
double buffersTakenPerFrame (Frame&& frame)
{
    double taken = 0.0;
    onRenderQueue ([&] {
        const auto before = GPUBufferPool::shared().counters();
        frame();
        const auto after = GPUBufferPool::shared().counters();
        taken = static_cast<double> ((after.reuses + after.texturesCreated) - (before.reuses + before.texturesCreated));
    });
    return taken;
}

// Textures the pool creates per frame over 100 frames after five to warm up.
template <class Frame>
double texturesCreatedPerSteadyFrame (Frame&& frame)
{
    double created = 0.0;
    onRenderQueue ([&] {
        for (int i = 0; i < 5; ++i)
            frame();
        const auto before = GPUBufferPool::shared().counters().texturesCreated;
        for (int i = 0; i < 100; ++i)
            frame();
        created = static_cast<double> (GPUBufferPool::shared().counters().texturesCreated - before) / 100.0;
    });
    return created;
}

} // namespace qv::bench
