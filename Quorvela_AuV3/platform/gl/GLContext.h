#pragma once

#include <string>

namespace qv {

// One OpenGL context of the window system, as the GL platform drives it. The headless platform
// makes one on EGL; a windowed one (GLX on the views' display) can stand in for it. Every
// operation acts on the calling thread; a context is current on at most one thread at a time.
class GLContext
{
public:
    virtual ~GLContext() = default;

    // Makes the context current on the calling thread; does nothing when it already is.
    // Throws GLError when the window system refuses (for example, current on another thread).
    virtual void makeCurrent() = 0;

    // True when the context is current on the calling thread.
    virtual bool isCurrent() const = 0;

    // Leaves the calling thread with no current context when this one was current there.
    virtual void releaseCurrent() = 0;

    // The window system's own handle (an EGLContext or a GLXContext), for contexts that share
    // objects with this one.
    virtual void* nativeHandle() const = 0;

    // The window system and way the context was made, for the renderer description.
    virtual std::string windowSystem() const = 0;
};

} // namespace qv
