#pragma once

#include "platform/gl/GL.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

// A failure of the GL platform or driver: no context could be made, a context could not be made
// current, or a GL call reported an error.
class GLError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The name of a glGetError code ("GL_OUT_OF_MEMORY"), or its number in hex.
std::string glErrorName (GLenum code);

// Discards errors left over from earlier calls, so the next check sees only its own.
void clearGLErrors() noexcept;

// Throws GLError "<operation> failed: <code>" when a GL call since the last check failed.
void throwIfGLError (std::string_view operation);

} // namespace qv
