#pragma once

#include "platform/gl/GLContext.h"

#include <memory>
#include <string>

namespace qv {

// The one OpenGL context of the process, which every texture, scene and view of the engine
// shares. Made on first use from any thread: the installed windowed context when there is one,
// otherwise a headless EGL context. It lives until the process ends. GL work runs on the render
// queue, which makes the context current there before it touches GL.
class GLPlatform
{
public:
    // The process-wide platform, made on first call. Thread-safe. Throws GLError when no context
    // can be made; a later call tries again.
    static GLPlatform& shared();

    // True once shared() has made the platform.
    static bool isCreated() noexcept;

    // Uses the given context in place of the headless one. Only before first use: afterwards
    // every object already lives on the old context, so this throws GLError.
    static void install (std::unique_ptr<GLContext> context);

    GLPlatform (const GLPlatform&) = delete;
    GLPlatform& operator= (const GLPlatform&) = delete;
    ~GLPlatform();

    // Makes the shared context current on the calling thread; cheap when it already is.
    // Throws GLError when it is current on another thread.
    void makeCurrent();

    // True when the shared context is current on the calling thread.
    bool isCurrent() const;

    // The calling thread lets go of the context, so another thread may take it.
    void releaseCurrent();

    // The window system's handle of the context, for contexts that share with it.
    void* nativeHandle() const;

    // The version the driver gave, at least 3.3.
    int majorVersion() const noexcept { return major; }
    int minorVersion() const noexcept { return minor; }

    // The driver's own words: vendor, renderer and version strings.
    const std::string& vendor() const noexcept { return vendorName; }
    const std::string& renderer() const noexcept { return rendererName; }
    const std::string& version() const noexcept { return versionText; }

    // One line for logs: "OpenGL 4.5 core on llvmpipe (…) by Mesa, EGL surfaceless".
    std::string description() const;

private:
    explicit GLPlatform (std::unique_ptr<GLContext> context);
    static GLPlatform makePlatform();

    std::unique_ptr<GLContext> context;
    int major = 0;
    int minor = 0;
    std::string vendorName;
    std::string rendererName;
    std::string versionText;
};

} // namespace qv
