/*
 * Holds the shaders that turn uploaded video textures into RGBA, builds them on demand, and
 * decides whether a player's pictures are converted on the GPU at all. Two fragment bodies, one
 * for Y'CbCr planes and one for Hap textures, are specialised by preprocessor defines into the
 * separate programs. A program is built the first time it is asked for and then kept with its
 * uniform locations. The choice of conversion combines the player's setting, an environment
 * override and two facts about the driver, which are asked for once and need a current GL context.
 */
#include "sources/video/PictureConversion.h"

#include "platform/NoDestructor.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLProgramBuilder.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace qv {

namespace {

// Picture rows arrive top row first; the engine's buffers keep their bottom row first.
constexpr std::string_view vertexSource = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 textureCoordinate;
uniform vec2 pictureScale;
out vec2 sampleAt;
void main()
{
    sampleAt = vec2 (textureCoordinate.x, 1.0 - textureCoordinate.y) * pictureScale;
    gl_Position = vec4 (position, 0.0, 1.0);
}
)";

// Y'CbCr planes: the affine map from samples to RGB comes from the picture's matrix, range and
// depth.
constexpr std::string_view yuvSource = R"(
uniform sampler2D plane0;
uniform sampler2D plane1;
uniform sampler2D plane2;
uniform sampler2D plane3;
uniform mat3 yuvToRgb;
uniform vec3 rgbOffset;
uniform float alphaScale;
in vec2 sampleAt;
out vec4 colour;
void main()
{
    float luma = texture (plane0, sampleAt).r;
#ifdef INTERLEAVED
    vec2 chroma = texture (plane1, sampleAt).rg;
#else
    vec2 chroma = vec2 (texture (plane1, sampleAt).r, texture (plane2, sampleAt).r);
#endif
    vec3 rgb = clamp (yuvToRgb * vec3 (luma, chroma) + rgbOffset, 0.0, 1.0);
#if defined (ALPHA) && defined (INTERLEAVED)
    float alpha = clamp (texture (plane2, sampleAt).r * alphaScale, 0.0, 1.0);
#elif defined (ALPHA)
    float alpha = clamp (texture (plane3, sampleAt).r * alphaScale, 0.0, 1.0);
#else
    float alpha = 1.0;
#endif
    colour = vec4 (rgb, alpha);
}
)";

// Hap textures, decompressed by the texture units. Scaled YCoCg keeps Co, Cg, the scale and Y in
// R, G, B and A, with Co and Cg centred on 128 ÷ 255 and divided by the scale.
constexpr std::string_view hapSource = R"(
uniform sampler2D plane0;
uniform sampler2D plane1;
in vec2 sampleAt;
out vec4 colour;
void main()
{
    vec4 texel = texture (plane0, sampleAt);
#if defined (YCOCG)
    float scale = texel.b * (255.0 / 8.0) + 1.0;
    float co = (texel.r - 128.0 / 255.0) / scale;
    float cg = (texel.g - 128.0 / 255.0) / scale;
    vec3 rgb = clamp (vec3 (texel.a + co - cg, texel.a + cg, texel.a - co - cg), 0.0, 1.0);
  #ifdef ALPHA
    colour = vec4 (rgb, texture (plane1, sampleAt).r);
  #else
    colour = vec4 (rgb, 1.0);
  #endif
#elif defined (RGBA)
    colour = texel;
#elif defined (ALPHA_ONLY)
    colour = vec4 (texel.rrr, 1.0);
#else
    colour = vec4 (texel.rgb, 1.0);
#endif
}
)";

struct ProgramSource
{
    std::string_view body;
    std::string_view defines;
};

// Indexed by ConversionProgram, so the rows must stay in the enum's order: hapScaledYCoCgAlpha is
// 7 and finds the row with both YCOCG and ALPHA. A new program needs a row here, an enum value and
// a higher conversionProgramCount.
constexpr std::array<ProgramSource, conversionProgramCount> programSources { {
    { yuvSource, "" },
    { yuvSource, "#define ALPHA\n" },
    { yuvSource, "#define INTERLEAVED\n" },
    { yuvSource, "#define INTERLEAVED\n#define ALPHA\n" },
    { hapSource, "" },
    { hapSource, "#define RGBA\n" },
    { hapSource, "#define YCOCG\n" },
    { hapSource, "#define YCOCG\n#define ALPHA\n" },
    { hapSource, "#define ALPHA_ONLY\n" },
} };

// Matches by substring, since drivers add details around the name: "llvmpipe (256 bits)" counts as
// software. The comparison is case-sensitive.
bool isSoftwareRasteriser (const std::string& renderer)
{
    for (const std::string_view name : { "llvmpipe", "softpipe", "swrast", "SWR" })
        if (renderer.find (name) != std::string::npos)
            return true;
    return false;
}

// A core profile context has no single extension string, so the names are read by index. Each is
// compared whole, which keeps a longer name with the same beginning, such as the sRGB variant,
// from matching.
bool driverTakesS3TC()
{
    GLint count = 0;
    glGetIntegerv (GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (const auto* name = glGetStringi (GL_EXTENSIONS, static_cast<GLuint> (i));
            name != nullptr && std::string_view (reinterpret_cast<const char*> (name)) == "GL_EXT_texture_compression_s3tc")
            return true;
    return false;
}

} // namespace

ConversionPrograms& ConversionPrograms::shared()
{
    static NoDestructor<ConversionPrograms> programs ([] { return ConversionPrograms {}; });
    return programs.get();
}

ConversionPass& ConversionPrograms::get (ConversionProgram which)
{
    auto& pass = passes[static_cast<std::size_t> (which)];
    // A slot is filled only after its program is complete, so a build that throws leaves it empty
    // and the next call tries again.
    if (pass.program)
        return pass;

    const auto& source = programSources[static_cast<std::size_t> (which)];
    // GLSL wants #version ahead of everything else, so it is put before the defines and the
    // fragment bodies carry none.
    const std::string fragment = "#version 330 core\n" + std::string (source.defines) + std::string (source.body);
    ConversionPass made;
    made.program = buildBuiltInGLProgram ("The video picture conversion", vertexSource, fragment);
    const auto program = made.program.get();
    // A uniform the program does not use gets location -1, which glUniform calls ignore; the Hap
    // programs have no yuvToRgb, for instance.
    made.pictureScale = glGetUniformLocation (program, "pictureScale");
    made.yuvToRgb = glGetUniformLocation (program, "yuvToRgb");
    made.rgbOffset = glGetUniformLocation (program, "rgbOffset");
    made.alphaScale = glGetUniformLocation (program, "alphaScale");
    bindSamplerUnits (made.program, { "plane0", "plane1", "plane2", "plane3" });
    pass = std::move (made);
    return pass;
}

PictureForms formsTaken (PictureConversion conversion)
{
    // A developer's override of the automatic choice, read at each player's first frame.
    if (conversion == PictureConversion::automatic)
        if (const char* forced = std::getenv ("QV_VIDEO_CONVERSION"))
        {
            // Any other value leaves the choice automatic. A player set to gpu or cpu does not
            // consult the variable.
            if (std::string_view (forced) == "gpu")
                conversion = PictureConversion::gpu;
            else if (std::string_view (forced) == "cpu")
                conversion = PictureConversion::cpu;
        }
    // The driver is the same for the whole process: asked once.
    static const bool takesS3TC = driverTakesS3TC();
    // Both statics are set on the first call, whatever conversion it asks for, so that call
    // already needs the context.
    static const bool software = isSoftwareRasteriser (GLPlatform::shared().renderer());
    // Automatic on llvmpipe turns both forms off. Forcing gpu there turns the first on, and the
    // second still depends on S3TC.
    const bool onGpu = conversion == PictureConversion::gpu || (conversion == PictureConversion::automatic && ! software);
    return { onGpu, onGpu && takesS3TC };
}

} // namespace qv
