/*
 * Turns a pair of GLSL sources into a linked program. buildGLProgram sends each source through
 * compile, then attaches and links; the first step that fails ends the build with a GLBuildError
 * holding its stage and a text. buildBuiltInGLProgram turns that error into an exception. Shaders
 * and programs have an owner from the moment they are made, so an early return deletes what exists
 * so far. The GL calls need a context current on the calling thread.
 */
#include "platform/gl/GLProgramBuilder.h"

#include "platform/gl/GLError.h"

#include <vector>

namespace qv {

namespace {

std::string shaderLog (GLuint shader)
{
    GLint length = 0;
    glGetShaderiv (shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};

    // GL's length already counts the terminator. The extra zeroed byte keeps the text terminated
    // even if the driver fills all length bytes, and the returned string stops at the first zero.
    std::vector<char> text (static_cast<std::size_t> (length) + 1, '\0');
    glGetShaderInfoLog (shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog (GLuint program)
{
    GLint length = 0;
    glGetProgramiv (program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};

    std::vector<char> text (static_cast<std::size_t> (length) + 1, '\0');
    glGetProgramInfoLog (program, length, nullptr, text.data());
    return text.data();
}

// Without this, an empty log would leave message() ending right after its colon.
std::string orNoLog (std::string log)
{
    return log.empty() ? std::string ("(the driver gave no log)") : log;
}

// The compiled shader, or the error of its stage.
Result<GLShader, GLBuildError> compile (GLShaderStage stage, std::string_view source)
{
    if (source.size() > maxShaderSourceLength)
        return failure (GLBuildError { stage, "the source is " + std::to_string (source.size()) + " bytes long, more than the "
                                                  + std::to_string (maxShaderSourceLength) + " allowed" });

    auto shader = GLShader::create (stage == GLShaderStage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (! shader)
        return failure (GLBuildError { stage, "the driver made no shader object" });

    // Lengths are passed, so the text needs no terminator and an embedded zero cannot cut it short.
    const GLchar* text = source.data();
    // The limit checked above, 1048576 bytes, keeps this cast within GLint.
    const auto length = static_cast<GLint> (source.size());
    glShaderSource (shader.get(), 1, &text, &length);
    glCompileShader (shader.get());

    GLint compiled = GL_FALSE;
    glGetShaderiv (shader.get(), GL_COMPILE_STATUS, &compiled);
    // The log is read while shader still owns the object, which the return then deletes.
    if (compiled != GL_TRUE)
        return failure (GLBuildError { stage, orNoLog (shaderLog (shader.get())) });

    return shader;
}

} // namespace

std::string_view describe (GLShaderStage stage) noexcept
{
    switch (stage)
    {
        case GLShaderStage::vertex: return "vertex shader";
        case GLShaderStage::fragment: return "fragment shader";
        case GLShaderStage::link: return "link";
    }
    // Reached only by a value that is none of the enumerators.
    return "link";
}

std::string GLBuildError::message() const
{
    const auto what = stage == GLShaderStage::link ? std::string ("program failed to link")
                                                   : std::string (describe (stage)) + " failed to compile";
    return what + ": " + log;
}

GLProgramResult buildGLProgram (std::string_view vertexSource, std::string_view fragmentSource)
{
    auto vertex = compile (GLShaderStage::vertex, vertexSource);
    if (! vertex)
        return failure (std::move (vertex).error());

    auto fragment = compile (GLShaderStage::fragment, fragmentSource);
    if (! fragment)
        return failure (std::move (fragment).error());

    auto program = GLProgram::create();
    if (! program)
        return failure (GLBuildError { GLShaderStage::link, "the driver made no program object" });

    const auto vertexName = vertex->get();
    const auto fragmentName = fragment->get();
    glAttachShader (program.get(), vertexName);
    glAttachShader (program.get(), fragmentName);
    glLinkProgram (program.get());
    // The program keeps what it linked; the shader objects go with their owners.
    glDetachShader (program.get(), vertexName);
    glDetachShader (program.get(), fragmentName);

    // The status is read after detaching, so a failed link also leaves no shaders attached; a
    // shader deleted while attached would live on until the program goes.
    GLint linked = GL_FALSE;
    glGetProgramiv (program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return failure (GLBuildError { GLShaderStage::link, orNoLog (programLog (program.get())) });

    return program;
}

void bindSamplerUnits (const GLProgram& program, std::initializer_list<const char*> samplerNames)
{
    // glUniform1i writes to the program in use, so it must be bound first.
    glUseProgram (program.get());
    GLint unit = 0;
    // An unused name gets location -1, which glUniform1i ignores, but its unit is still counted:
    // with the second of three names unused, the third stays at unit 2.
    for (const auto* name : samplerNames)
        glUniform1i (glGetUniformLocation (program.get(), name), unit++);
    glUseProgram (0);
}

GLProgram buildBuiltInGLProgram (std::string_view owner, std::string_view vertexSource, std::string_view fragmentSource)
{
    auto built = buildGLProgram (vertexSource, fragmentSource);
    if (! built)
        throw GLError (std::string (owner) + ": " + built.error().message());
    // GLProgram cannot be copied, so it is moved out of the result.
    return std::move (built).value();
}

} // namespace qv
