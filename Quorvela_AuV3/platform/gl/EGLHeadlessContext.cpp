#include "platform/gl/EGLHeadlessContext.h"

#include "platform/gl/GLError.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qv {

namespace {

std::string eglErrorText (EGLint code = eglGetError())
{
    std::array<char, 16> hex {};
    std::snprintf (hex.data(), hex.size(), "0x%04X", static_cast<unsigned> (code));
    return std::string ("EGL error ") + hex.data();
}

bool hasExtension (const char* list, std::string_view name)
{
    if (list == nullptr)
        return false;

    for (std::string_view rest (list); ! rest.empty();)
    {
        const auto end = rest.find (' ');
        if (rest.substr (0, end) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix (end + 1);
    }
    return false;
}

// The newest desktop versions first; the driver may still hand out a newer compatible one.
struct Version
{
    EGLint major;
    EGLint minor;
};

constexpr std::array requestedVersions { Version { 4, 5 }, Version { 4, 1 }, Version { 3, 3 } };

} // namespace

struct EGLHeadlessContext::Handles
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    ~Handles()
    {
        if (context != EGL_NO_CONTEXT)
        {
            if (eglGetCurrentContext() == context)
                eglMakeCurrent (display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext (display, context);
        }
        if (display != EGL_NO_DISPLAY)
            eglTerminate (display);
    }
};

EGLHeadlessContext::EGLHeadlessContext()
    : handles (std::make_unique<Handles>())
{
    const char* clientExtensions = eglQueryString (EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (! hasExtension (clientExtensions, "EGL_MESA_platform_surfaceless"))
        throw GLError ("No OpenGL context: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");

    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC> (
        eglGetProcAddress ("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        throw GLError ("No OpenGL context: eglGetPlatformDisplayEXT is missing");

    handles->display = getPlatformDisplay (EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (handles->display == EGL_NO_DISPLAY)
        throw GLError ("No OpenGL context: no surfaceless EGL display (" + eglErrorText() + ")");

    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize (handles->display, &major, &minor) != EGL_TRUE)
    {
        handles->display = EGL_NO_DISPLAY;
        throw GLError ("No OpenGL context: the EGL display did not initialise (" + eglErrorText() + ")");
    }

    const char* displayExtensions = eglQueryString (handles->display, EGL_EXTENSIONS);
    if (! hasExtension (displayExtensions, "EGL_KHR_surfaceless_context"))
        throw GLError ("No OpenGL context: EGL cannot make a context current without a surface");

    if (eglBindAPI (EGL_OPENGL_API) != EGL_TRUE)
        throw GLError ("No OpenGL context: EGL offers no desktop OpenGL (" + eglErrorText() + ")");

    const std::array<EGLint, 5> configAttributes { EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig (handles->display, configAttributes.data(), &config, 1, &configCount) != EGL_TRUE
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
        handles->context = eglCreateContext (handles->display, config, EGL_NO_CONTEXT, contextAttributes.data());
        if (handles->context != EGL_NO_CONTEXT)
            return;
    }

    throw GLError ("No OpenGL context: EGL could not create an OpenGL 3.3 core context (" + eglErrorText() + ")");
}

EGLHeadlessContext::~EGLHeadlessContext() = default;

void EGLHeadlessContext::makeCurrent()
{
    if (eglGetCurrentContext() == handles->context)
        return;

    if (eglMakeCurrent (handles->display, EGL_NO_SURFACE, EGL_NO_SURFACE, handles->context) != EGL_TRUE)
    {
        const auto code = eglGetError();
        if (code == EGL_BAD_ACCESS)
            throw GLError ("The shared OpenGL context is current on another thread");

        throw GLError ("The shared OpenGL context could not be made current (" + eglErrorText (code) + ")");
    }
}

bool EGLHeadlessContext::isCurrent() const
{
    return eglGetCurrentContext() == handles->context;
}

void EGLHeadlessContext::releaseCurrent()
{
    if (isCurrent())
        eglMakeCurrent (handles->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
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
