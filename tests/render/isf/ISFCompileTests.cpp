/*
 * Takes shader sources through the whole path of parsing, translating and building on a real
 * OpenGL context. One table holds sources that must build, the other holds mistakes whose errors
 * must point into the shader's own text. build() joins the steps and returns the first error, or
 * nothing on success. The GLSL version the translator aims at comes from the running context, so
 * the results depend on the driver the tests run on.
 */
#include "platform/gl/GLPlatform.h"
#include "platform/gl/GLProgramBuilder.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/isf/ISFHeader.h"
#include "render/isf/ISFTranslator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::test {
namespace {

// Parses, translates and builds; the error in the shader's own terms when any step fails.
std::optional<ISFError> build (const std::string& fragment, std::optional<std::string> vertex, int glslVersion)
{
    // Parsing and translating happen on the calling thread; only the program build needs the
    // context and goes to the render queue.
    const auto parsed = parseISFShader (fragment);
    if (! parsed.has_value())
        return parsed.error();
    const auto program = translateISF (parsed.value(), vertex, glslVersion);
    // The return type is spelled out because the two returns have different types and could not be
    // deduced. The built program is dropped inside the block, while the context is still current.
    return onRenderThread ([&]() -> std::optional<ISFError> {
        auto built = buildGLProgram (program.vertex, program.fragment);
        if (! built)
            return describeBuildError (built.error());
        return std::nullopt;
    });
}

int contextGLSLVersion()
{
    // The version numbers are read inside the block, with the context current, and mapped there to
    // a GLSL version such as 330.
    return onRenderThread ([] {
        const auto& platform = GLPlatform::shared();
        return isfGLSLVersion (platform.majorVersion(), platform.minorVersion());
    });
}

// Legacy and runtime-specific constructs that shaders in the wild use; each must build.
TEST (ISFCompile, LegacyShaderConstructsBuildForTheCoreProfile)
{
    struct Row
    {
        const char* name;
        std::string fragment;
        // Empty when the shader comes without a vertex stage of its own; the translator is then
        // handed no vertex source.
        std::optional<std::string> vertex;
        // Set for a source that relies on the implicit conversion from int to uint, which GLSL has
        // from 4.00 on. Such a row is skipped on older contexts.
        bool needsGLSL400 = false;
    };
    // Header with a single image input, put in front of the bodies that need nothing else
    // declared.
    const std::string filter = R"J(/*{ "ISFVSN": "2", "INPUTS": [ { "NAME": "inputImage", "TYPE": "image" } ] }*/
)J";
    // Several rows clash with GLSL on purpose. `inverse` is both a bool input and a call to the
    // built-in function in one source, so the translator has to tell the two uses apart, while
    // `sample`, `filter` and `input` are words the language claims for itself. In the guarded
    // varyings row a target of 330 takes the `#else` branches, `in` for the fragment stage and
    // `out` for the vertex stage; the unguarded row leaves that choice to the translator.
    const Row rows[] = {
        { "gl_FragColor, texture2D and a version line", R"J(/*{ "ISFVSN": "2", "INPUTS": [ { "NAME": "inputImage", "TYPE": "image" } ] }*/
#version 120
void main() {
    gl_FragColor = texture2D(inputImage, isf_FragNormCoord);
    gl_FragColor.a = 1.0;
}
)J", std::nullopt },
        { "image functions inside helpers, commas inside arguments", filter + R"J(
vec4 sampleAt (vec2 p) { return IMG_PIXEL(inputImage, vec2(p.x, p.y)) + IMG_NORM_PIXEL(inputImage, vec2(0.5, 0.5)); }
void main() {
    vec2 size = IMG_SIZE(inputImage);
    gl_FragColor = sampleAt(gl_FragCoord.xy) + IMG_THIS_PIXEL(inputImage) + IMG_THIS_NORM_PIXEL(inputImage)
                 + IMG_NORM_THIS_PIXEL(inputImage) + vec4(size / RENDERSIZE, _inputImage_imgRect.zw);
}
)J", std::nullopt },
        { "every built-in uniform", R"J(/*{ "ISFVSN": "2" }*/
void main() {
    gl_FragColor = vec4(TIME + TIMEDELTA, float(FRAMEINDEX + PASSINDEX), DATE.y / 12.0, RENDERSIZE.x);
}
)J", std::nullopt },
        { "first-version coordinate names", R"J(/*{ "INPUTS": [ { "NAME": "inputImage", "TYPE": "image" } ] }*/
void main() { gl_FragColor = IMG_NORM_PIXEL(inputImage, vv_FragNormCoord); }
)J", std::nullopt },
        { "a version guard around varyings", filter + R"J(
#if __VERSION__ <= 120
varying vec2 left;
#else
in vec2 left;
#endif
void main() { gl_FragColor = IMG_NORM_PIXEL(inputImage, left); }
)J", std::string (R"J(
#if __VERSION__ <= 120
varying vec2 left;
#else
out vec2 left;
#endif
void main() {
    vv_vertShaderInit();
    left = isf_FragNormCoord - vec2(1.0 / RENDERSIZE.x, 0.0);
}
)J") },
        { "unguarded varyings", filter + R"J(
varying vec2 shifted;
void main() { gl_FragColor = texture2D(inputImage, shifted); }
)J", std::string (R"J(
varying vec2 shifted;
void main() { isf_vertShaderInit(); shifted = isf_FragNormCoord + 0.1; }
)J") },
        { "redefined distance and round", R"J(/*{ "ISFVSN": "2" }*/
#ifndef GL_ES
float distance (vec2 center, vec2 pt)
{
    float tmp = pow(center.x-pt.x,2.0)+pow(center.y-pt.y,2.0);
    return pow(tmp,0.5);
}
#endif
float round (float x) { return floor(x + 0.5); }
float sign (vec2 p1, vec2 p2, vec2 p3) { return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y); }
void main() {
    float d = distance(isf_FragNormCoord, vec2(0.5));
    gl_FragColor = vec4(round(d), sign(vec2(0.0), vec2(1.0), isf_FragNormCoord), 0.0, 1.0);
}
)J", std::nullopt },
        { "a user overload named texture", filter + R"J(
vec4 texture (vec2 coord) { return IMG_NORM_PIXEL(inputImage, coord); }
void main() { gl_FragColor = texture(isf_FragNormCoord); }
)J", std::nullopt },
        { "an input named after a built-in function", R"J(/*{ "ISFVSN": "2", "INPUTS": [ { "NAME": "inverse", "TYPE": "bool" }, { "NAME": "inputImage", "TYPE": "image" } ] }*/
void main() {
    vec4 c = IMG_THIS_PIXEL(inputImage);
    mat2 m = inverse(mat2(2.0));
    gl_FragColor = inverse ? vec4(1.0 - c.rgb, c.a) : c * m[0][0];
}
)J", std::nullopt },
        { "inputs named after words later GLSL versions reserve", R"J(/*{ "ISFVSN": "2", "INPUTS": [
    { "NAME": "sample", "TYPE": "float" }, { "NAME": "filter", "TYPE": "bool" }, { "NAME": "input", "TYPE": "image" } ] }*/
void main() {
    vec4 c = IMG_THIS_PIXEL(input) * sample + vec4(_input_imgRect.zw, 0.0, 0.0);
    gl_FragColor = filter ? c : vec4(sample);
}
)J", std::nullopt },
        { "every input type", R"J(/*{ "ISFVSN": "2", "INPUTS": [
    { "NAME": "go", "TYPE": "event" }, { "NAME": "on", "TYPE": "bool" }, { "NAME": "mode", "TYPE": "long", "VALUES": [1, 2] },
    { "NAME": "amount", "TYPE": "float" }, { "NAME": "where", "TYPE": "point2D" }, { "NAME": "tint", "TYPE": "color" },
    { "NAME": "wave", "TYPE": "audio" }, { "NAME": "bins", "TYPE": "audioFFT" }, { "NAME": "other", "TYPE": "image" } ],
  "IMPORTED": { "noise": { "PATH": "noise.png" } },
  "PASSES": [ { "TARGET": "feedback", "PERSISTENT": true }, {} ] }*/
void main() {
    vec4 c = tint * amount + vec4(where, 0.0, 0.0) + IMG_NORM_PIXEL(wave, vec2(0.5)) + IMG_NORM_PIXEL(bins, vec2(0.5))
           + IMG_THIS_PIXEL(other) + IMG_THIS_PIXEL(noise) + IMG_THIS_PIXEL(feedback) + vec4(IMG_SIZE(wave), IMG_SIZE(noise));
    if (go || (on && mode == 2))
        c = vec4(1.0);
    gl_FragColor = c;
}
)J", std::nullopt },
        { "a vertex shader reading inputs and moving corners", R"J(/*{ "ISFVSN": "2", "INPUTS": [ { "NAME": "offset", "TYPE": "point2D" } ] }*/
void main() { gl_FragColor = vec4(isf_FragNormCoord, 0.0, 1.0); }
)J", std::string (R"J(
void main() {
    isf_vertShaderInit();
    if (gl_Position.x > 0.0)
        gl_Position.xy += offset * float(PASSINDEX + 1) / RENDERSIZE;
}
)J") },
        { "an extension directive", R"J(/*{ "ISFVSN": "2" }*/
#extension GL_ARB_shader_bit_encoding : enable
void main() { gl_FragColor = vec4(intBitsToFloat(floatBitsToInt(0.5))); }
)J", std::nullopt },
        { "int literals assigned to uint", R"J(/*{ "ISFVSN": "2" }*/
void main() {
    uint digits = 7;
    gl_FragColor = vec4(float(digits) / 10.0);
}
)J", std::nullopt, true },
    };

    // Asked once, since each call is a round trip to the render thread.
    const int version = contextGLSLVersion();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        if (row.needsGLSL400 && version < 400)
            continue;
        const auto failure = build (row.fragment, row.vertex, version);
        EXPECT_FALSE (failure.has_value()) << failure->describe();
        // Builds the row a second time for 330 when the context offers another version. With 450,
        // for example, a row is built at 450 and again at 330, but the uint row only at 450; with
        // 330 each remaining row is built once.
        if (! row.needsGLSL400 && version != 330)
        {
            const auto failureOn330 = build (row.fragment, row.vertex, 330);
            EXPECT_FALSE (failureOn330.has_value()) << failureOn330->describe();
        }
    }
}

TEST (ISFCompile, ErrorsNameTheLineOfTheShadersOwnSource)
{
    struct Row
    {
        const char* name;
        std::string fragment;
        std::optional<std::string> vertex;
        // Counted from 1 in the file that holds the mistake, so a vertex error counts lines of the
        // .vs and not of the fragment source.
        int line;
        const char* stage;
    };
    const Row rows[] = {
        { "fragment error below a one-line header", "/*{ \"ISFVSN\": \"2\" }*/\nvoid main() {\n    gl_FragColor = vec4(undefinedThing);\n}\n",
          std::nullopt, 3, "fragment shader" },
        { "fragment error below a long header", "\n/*{\n  \"ISFVSN\": \"2\",\n  \"INPUTS\": [\n    { \"NAME\": \"amount\", \"TYPE\": \"float\" }\n  ]\n}*/\n"
          "#version 120\n\nvoid main() {\n    float x = amount\n    gl_FragColor = vec4(x);\n}\n", std::nullopt, 12, "fragment shader" },
        { "fragment error on the header's closing line", "/*{ \"ISFVSN\": \"2\" }*/ void main() { gl_FragColor = vec3(1.0); }\n",
          std::nullopt, 1, "fragment shader" },
        { "vertex error in the .vs", "/*{ \"ISFVSN\": \"2\" }*/\nvoid main() { gl_FragColor = vec4(1.0); }\n",
          std::string ("void main() {\n    isf_vertShaderInit();\n\n    gl_Position.xy += notDeclared;\n}\n"), 4, "vertex shader" },
    };
    const int version = contextGLSLVersion();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto failure = build (row.fragment, row.vertex, version);
        // Has to stop the test here, because the checks below read through the optional.
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->line, row.line) << failure->message;
        EXPECT_NE (failure->message.find (row.stage), std::string::npos) << failure->message;
        EXPECT_NE (failure->message.find ("line " + std::to_string (row.line)), std::string::npos) << failure->message;
    }
}

} // namespace
} // namespace qv::test
