/*
 * Turns glGetError codes into readable text and exceptions. throwIfGLError takes one pending code,
 * empties the remaining ones through clearGLErrors, and throws with the text glErrorName finds in
 * a small table or formats as hex.
 */
#include "platform/gl/GLError.h"

#include <array>
#include <cstdio>

namespace qv {

namespace {

struct ErrorName
{
    GLenum code;
    const char* name;
};

constexpr std::array errorNames {
    ErrorName { GL_INVALID_ENUM, "GL_INVALID_ENUM" },
    ErrorName { GL_INVALID_VALUE, "GL_INVALID_VALUE" },
    ErrorName { GL_INVALID_OPERATION, "GL_INVALID_OPERATION" },
    ErrorName { GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION" },
    ErrorName { GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY" },
    ErrorName { GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW" },
    ErrorName { GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW" },
};

} // namespace

std::string glErrorName (GLenum code)
{
    for (const auto& entry : errorNames)
        if (entry.code == code)
            return entry.name;

    std::array<char, 16> hex {};
    // Code 1288 gives 0x0508; even a full 32-bit code needs only ten characters and the
    // terminator.
    std::snprintf (hex.data(), hex.size(), "0x%04X", code);
    return hex.data();
}

void clearGLErrors() noexcept
{
    // Bounded: without a current context some drivers report an error forever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

void throwIfGLError (std::string_view operation)
{
    const auto code = glGetError();
    if (code == GL_NO_ERROR)
        return;

    // GL may hold several error flags, and a leftover one would be blamed on the next checked
    // operation.
    clearGLErrors();
    throw GLError (std::string (operation) + " failed: " + glErrorName (code));
}

} // namespace qv
