#pragma once

#include "platform/Result.h"
#include "platform/gl/GLObjects.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

// Where building a program failed.
enum class GLShaderStage
{
    vertex,
    fragment,
    link
};

// "vertex shader", "fragment shader" or "link".
std::string_view describe (GLShaderStage stage) noexcept;

// A program that did not build: the stage that failed and the driver's info log.
struct GLBuildError
{
    GLShaderStage stage = GLShaderStage::link;
    std::string log;

    // "fragment shader failed to compile: <log>", for the console.
    std::string message() const;
};

// Either the linked program or why it is not one.
using GLProgramResult = Result<GLProgram, GLBuildError>;

// Sources longer than this are refused before they reach the driver: shader files come from
// outside, and the compiler's time and memory grow with them.
constexpr std::size_t maxShaderSourceLength = 1 << 20;

// Compiles and links a program from its two stages on the current context. Bad source is an
// error value with the driver's log, never an exception.
GLProgramResult buildGLProgram (std::string_view vertexSource, std::string_view fragmentSource);

// The same for the engine's own built-in programs, whose failure leaves their owner unable to
// work: throws GLError "<owner>: <message>".
GLProgram buildBuiltInGLProgram (std::string_view owner, std::string_view vertexSource, std::string_view fragmentSource);

// Points each named sampler of the program at its texture unit, the first name at unit 0, the
// next at 1, and so on; a name the program does not use is passed over. Leaves no program in use.
void bindSamplerUnits (const GLProgram& program, std::initializer_list<const char*> samplerNames);

} // namespace qv
