#include "platform/gl/EGLHeadlessContext.h"

#include "platform/gl/GLError.h"
#include "platform/gl/GLExtensions.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

namespace qv {

namespace {

std::string eglErrorText (EGLint code = eglGetError())
{
    std::array<char, 16> hex {};
    std::snprintf (hex.data(), hex.size(), "0x%04X", static_cast<unsigned> (code));
    return std::string ("EGL error ") + hex.data();
}

// The newest desktop versions first; the driver may still hand out a newer compatible one.
struct Version
{
    EGLint major;
    EGLint minor;
};

constexpr std::array requestedVersions { Version { 4, 5 }, Version { 4, 1 }, Version { 3, 3 } };

// A thread that made the context current lets go of it when it ends; otherwise EGL keeps the
// context (and the driver's state behind it) alive after the platform has destroyed it. It also
// remembers which context this layer made current on the thread, by the context's serial number
// (never reused, unlike a handle), so that the render thread's many makeCurrent calls per frame
// cost a compare instead of a round through EGL's dispatch, which checks the process for a fork
// on every call. Every change of a thread's current context goes through this layer.
struct ReleaseAtThreadExit
{
    bool armed = false;
    std::uint64_t currentSerial = 0;

    ~ReleaseAtThreadExit()
    {
        if (armed)
            eglReleaseThread();
    }
};

thread_local ReleaseAtThreadExit threadRelease;

// The surfaceless display, initialised once for every headless context in the process. EGL
// hands every caller the same display, so terminating it for one context would pull it from
// under the others: it is terminated when the last context lets go of it.
class SurfacelessDisplay
{
public:
    static std::shared_ptr<SurfacelessDisplay> acquire()
    {
        static std::mutex mutex;
        static std::weak_ptr<SurfacelessDisplay> current;

        const std::lock_guard lock (mutex);
        if (auto existing = current.lock())
            return existing;

        auto made = std::make_shared<SurfacelessDisplay>();
        current = made;
        return made;
    }

    SurfacelessDisplay()
    {
        const char* clientExtensions = eglQueryString (EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (! hasExtension (clientExtensions, "EGL_MESA_platform_surfaceless"))
            throw GLError ("No OpenGL context: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");

        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC> (
            eglGetProcAddress ("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            throw GLError ("No OpenGL context: eglGetPlatformDisplayEXT is missing");

        const auto candidate = getPlatformDisplay (EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY)
            throw GLError ("No OpenGL context: no surfaceless EGL display (" + eglErrorText() + ")");

        EGLint major = 0;
        EGLint minor = 0;
        if (eglInitialize (candidate, &major, &minor) != EGL_TRUE)
            throw GLError ("No OpenGL context: the EGL display did not initialise (" + eglErrorText() + ")");
        display = candidate;

        if (! hasExtension (eglQueryString (display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        {
            eglTerminate (display);
            throw GLError ("No OpenGL context: EGL cannot make a context current without a surface");
        }
    }

    ~SurfacelessDisplay()
    {
        if (! keptToExit)
            eglTerminate (display);
    }

    SurfacelessDisplay (const SurfacelessDisplay&) = delete;
    SurfacelessDisplay& operator= (const SurfacelessDisplay&) = delete;

    EGLDisplay get() const noexcept { return display; }

    // A context that could not be destroyed stays usable only while its display does.
    void keepToExit() noexcept { keptToExit = true; }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    bool keptToExit = false;
};

} // namespace

struct EGLHeadlessContext::Handles
{
    std::shared_ptr<SurfacelessDisplay> display;
    EGLContext context = EGL_NO_CONTEXT;
    // Never 0, which stands for no context.
    std::uint64_t serial = nextSerial();

    static std::uint64_t nextSerial() noexcept
    {
        static std::atomic<std::uint64_t> counter { 0 };
        return counter.fetch_add (1, std::memory_order_relaxed) + 1;
    }

    ~Handles()
    {
        if (context == EGL_NO_CONTEXT)
            return;
        // Whatever happens below, this thread ends with no context of this layer current.
        threadRelease.currentSerial = 0;

        // Taking the context here fails when another thread (the render thread, idle at process
        // exit) still holds it. EGL would then only mark it, and never free it once the display
        // is terminated; so the context and its display stay to the end of the process instead.
        const auto dpy = display->get();
        if (eglMakeCurrent (dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
        {
            display->keepToExit();
            return;
        }
        eglMakeCurrent (dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext (dpy, context);
    }
};

EGLHeadlessContext::EGLHeadlessContext()
    : handles (std::make_unique<Handles>())
{
    handles->display = SurfacelessDisplay::acquire();
    const auto dpy = handles->display->get();

    if (eglBindAPI (EGL_OPENGL_API) != EGL_TRUE)
        throw GLError ("No OpenGL context: EGL offers no desktop OpenGL (" + eglErrorText() + ")");

    const std::array<EGLint, 5> configAttributes { EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig (dpy, configAttributes.data(), &config, 1, &configCount) != EGL_TRUE
        || configCount < 1)
        throw GLError ("No OpenGL context: no EGL configuration renders desktop OpenGL (" + eglErrorText() + ")");

    for (const auto& version : requestedVersions)
    {
        const std::array<EGLint, 7> contextAttributes {
            EGL_CONTEXT_MAJOR_VERSION, version.major,
            EGL_CONTEXT_MINOR_VERSION, version.minor,
            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
            EGL_NONE
        };
        handles->context = eglCreateContext (dpy, config, EGL_NO_CONTEXT, contextAttributes.data());
        if (handles->context != EGL_NO_CONTEXT)
            return;
    }

    throw GLError ("No OpenGL context: EGL could not create an OpenGL 3.3 core context (" + eglErrorText() + ")");
}

EGLHeadlessContext::~EGLHeadlessContext() = default;

void EGLHeadlessContext::makeCurrent()
{
    if (threadRelease.currentSerial == handles->serial)
        return;

    if (eglMakeCurrent (handles->display->get(), EGL_NO_SURFACE, EGL_NO_SURFACE, handles->context) != EGL_TRUE)
    {
        const auto code = eglGetError();
        if (code == EGL_BAD_ACCESS)
            throw GLError ("The shared OpenGL context is current on another thread");

        throw GLError ("The shared OpenGL context could not be made current (" + eglErrorText (code) + ")");
    }
    threadRelease.armed = true;
    threadRelease.currentSerial = handles->serial;
}

bool EGLHeadlessContext::isCurrent() const
{
    return eglGetCurrentContext() == handles->context;
}

void EGLHeadlessContext::releaseCurrent()
{
    if (isCurrent())
        eglMakeCurrent (handles->display->get(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    threadRelease.currentSerial = 0;
}

void* EGLHeadlessContext::nativeHandle() const
{
    return handles->context;
}

std::string EGLHeadlessContext::windowSystem() const
{
    return "EGL surfaceless";
}

} // namespace qv
