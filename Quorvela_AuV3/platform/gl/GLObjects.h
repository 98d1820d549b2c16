#pragma once

#include "platform/gl/GL.h"

#include <utility>

namespace qv {

// Move-only owner of one GL object name: the destructor deletes it. Delete on the thread where
// the shared context is current (the render thread); elsewhere GL ignores the call.
template <class Traits>
class GLObject
{
public:
    using Handle = typename Traits::Handle;

    GLObject() noexcept = default;
    // Takes ownership of a name made elsewhere.
    explicit GLObject (Handle name) noexcept : handle (name) {}
    ~GLObject() { reset(); }

    GLObject (GLObject&& other) noexcept : handle (std::exchange (other.handle, Handle {})) {}
    GLObject& operator= (GLObject&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            handle = std::exchange (other.handle, Handle {});
        }
        return *this;
    }

    GLObject (const GLObject&) = delete;
    GLObject& operator= (const GLObject&) = delete;

    // A new object of this kind on the current context.
    template <class... Args>
    static GLObject create (Args... args) { return GLObject (Traits::create (args...)); }

    Handle get() const noexcept { return handle; }
    explicit operator bool() const noexcept { return handle != Handle {}; }

    // Gives up ownership without deleting; the caller owns the name from now on.
    [[nodiscard]] Handle release() noexcept { return std::exchange (handle, Handle {}); }

    // Deletes the object now; the owner is empty afterwards.
    void reset() noexcept
    {
        if (handle != Handle {})
            Traits::destroy (std::exchange (handle, Handle {}));
    }

private:
    Handle handle {};
};

namespace gltraits {

struct Texture
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenTextures (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteTextures (1, &name); }
};

struct Framebuffer
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenFramebuffers (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteFramebuffers (1, &name); }
};

struct BufferObject
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenBuffers (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteBuffers (1, &name); }
};

struct VertexArray
{
    using Handle = GLuint;
    static Handle create() { Handle name = 0; glGenVertexArrays (1, &name); return name; }
    static void destroy (Handle name) noexcept { glDeleteVertexArrays (1, &name); }
};

struct Shader
{
    using Handle = GLuint;
    // stage: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    static Handle create (GLenum stage) { return glCreateShader (stage); }
    static void destroy (Handle name) noexcept { glDeleteShader (name); }
};

struct Program
{
    using Handle = GLuint;
    static Handle create() { return glCreateProgram(); }
    static void destroy (Handle name) noexcept { glDeleteProgram (name); }
};

struct Fence
{
    using Handle = GLsync;
    // Signalled once every GL command issued before it has completed.
    static Handle create() { return glFenceSync (GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }
    static void destroy (Handle sync) noexcept { glDeleteSync (sync); }
};

} // namespace gltraits

using GLTexture = GLObject<gltraits::Texture>;
using GLFramebuffer = GLObject<gltraits::Framebuffer>;
using GLBufferObject = GLObject<gltraits::BufferObject>;
using GLVertexArray = GLObject<gltraits::VertexArray>;
using GLShader = GLObject<gltraits::Shader>;
using GLProgram = GLObject<gltraits::Program>;
using GLFence = GLObject<gltraits::Fence>;

} // namespace qv
