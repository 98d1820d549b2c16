#pragma once

#include "platform/gl/GLProgramBuilder.h"
#include "render/isf/ISFError.h"
#include "render/isf/ISFHeader.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The two stages of an ISF shader as core-profile GLSL, ready for the program builder.
struct ISFProgramSource
{
    std::string vertex;
    std::string fragment;
    bool customVertexShader = false;
};

// The generated source numbers its own declarations from this line on, far beyond any line of a
// shader file, so that a compile log's line numbers tell the user's lines from the runtime's
// whatever the driver does with source string numbers.
inline constexpr int isfRuntimeFirstLine = 10'000'000;

// The GLSL version to generate for a context of this version: 330 on 3.3, the context's own
// (at most 450) from 4.0 on, where int literals convert to uint as some shaders expect.
int isfGLSLVersion (int glMajor, int glMinor) noexcept;

// The identifier an input, target or imported image has in the generated source: its own name,
// or a prefixed one when GLSL has the name for a built-in function or reserves it.
std::string isfUniformName (std::string_view name);

// Rewrites the shader for the core profile: the version line, the runtime's uniforms for the
// built-ins and for every input, target and imported image, the image functions, the fragment
// output in place of gl_FragColor, legacy texture functions and qualifiers, and user definitions
// that would redefine built-ins. vertexShader is the text of the .vs beside the shader, if any;
// without one the default vertex stage only places the quad. Pure; any thread.
ISFProgramSource translateISF (const ISFShaderSource& shader, std::optional<std::string_view> vertexShader, int glslVersion);

// A failed build in the shader's own terms: the stage, the first line of the user's source the
// driver complained about (of the .vs for the vertex stage) and the log with its line numbers.
ISFError describeBuildError (const GLBuildError& error);

} // namespace qv
