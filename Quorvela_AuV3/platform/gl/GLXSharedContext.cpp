#include "platform/gl/GLXSharedContext.h"

#include "platform/gl/GLError.h"
#include "platform/gl/GLExtensions.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <array>
#include <mutex>
#include <string>
#include <string_view>

namespace qv {

namespace {

using CreateContextAttribs = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);

constexpr int contextMajorVersion = 0x2091;     // GLX_CONTEXT_MAJOR_VERSION_ARB
constexpr int contextMinorVersion = 0x2092;     // GLX_CONTEXT_MINOR_VERSION_ARB
constexpr int contextProfileMask = 0x9126;      // GLX_CONTEXT_PROFILE_MASK_ARB
constexpr int contextCoreProfileBit = 0x0001;   // GLX_CONTEXT_CORE_PROFILE_BIT_ARB

// A refused context creation arrives as an X protocol error, whose default handler ends the
// process. While a context is made, errors are caught and counted instead; the handler is
// process-wide, so creations take turns.
std::mutex errorTrapMutex;
int trappedErrors = 0;

int countError (Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (Display* dpy) : display (dpy), lock (errorTrapMutex)
    {
        XSync (display, False);
        trappedErrors = 0;
        previous = XSetErrorHandler (countError);
    }

    ~ScopedErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    ScopedErrorTrap (const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator= (const ScopedErrorTrap&) = delete;

    // Waits for the server's answers to the requests so far; true when one was an error.
    bool failed()
    {
        XSync (display, False);
        return trappedErrors > 0;
    }

private:
    Display* display;
    std::unique_lock<std::mutex> lock;
    XErrorHandler previous = nullptr;
};

// Holds the display's lock while a context is bound or unbound, as the views' own GL threads do.
class ScopedDisplayLock
{
public:
    explicit ScopedDisplayLock (Display* dpy) : display (dpy) { XLockDisplay (display); }
    ~ScopedDisplayLock() { XUnlockDisplay (display); }

    ScopedDisplayLock (const ScopedDisplayLock&) = delete;
    ScopedDisplayLock& operator= (const ScopedDisplayLock&) = delete;

private:
    Display* display;
};

} // namespace

struct GLXSharedContext::Handles
{
    Display* display = nullptr;
    GLXContext context = nullptr;

    ~Handles()
    {
        if (display == nullptr)
            return;

        if (context != nullptr)
        {
            const ScopedDisplayLock lock (display);
            if (glXGetCurrentContext() == context)
                glXMakeContextCurrent (display, None, None, nullptr);
            // Still current on another thread, GLX frees it once that thread lets go.
            glXDestroyContext (display, context);
        }
        XCloseDisplay (display);
    }
};

GLXSharedContext::GLXSharedContext (void* display)
    : handles (std::make_unique<Handles>())
{
    auto* viewsDisplay = static_cast<Display*> (display);
    if (viewsDisplay == nullptr)
        throw GLError ("No OpenGL context: there is no X display");
    // The same server and screen as the views, on a connection of our own.
    const std::string serverName = std::string (DisplayString (viewsDisplay));
    const int screen = DefaultScreen (viewsDisplay);
    auto* dpy = XOpenDisplay (serverName.c_str());
    if (dpy == nullptr)
        throw GLError ("No OpenGL context: the X server " + serverName + " refused a connection");
    handles->display = dpy;

    if (! hasExtension (glXQueryExtensionsString (dpy, screen), "GLX_ARB_create_context_profile"))
        throw GLError ("No OpenGL context: GLX cannot make core profile contexts (GLX_ARB_create_context_profile)");

    const auto create = reinterpret_cast<CreateContextAttribs> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    if (create == nullptr)
        throw GLError ("No OpenGL context: glXCreateContextAttribsARB is missing");

    // The views' windows take RGBA configurations that draw into windows; one of those shares
    // with them. Pbuffers are asked for as well, as a context without a drawable may need them.
    const std::array<int, 15> configAttributes {
        GLX_X_RENDERABLE, True,
        GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT | GLX_PBUFFER_BIT,
        GLX_RED_SIZE, 8,
        GLX_GREEN_SIZE, 8,
        GLX_BLUE_SIZE, 8,
        GLX_ALPHA_SIZE, 8,
        None
    };
    int configCount = 0;
    GLXFBConfig* configs = glXChooseFBConfig (dpy, screen, configAttributes.data(), &configCount);
    if (configs == nullptr || configCount < 1)
    {
        if (configs != nullptr)
            XFree (configs);
        throw GLError ("No OpenGL context: no GLX configuration renders RGBA into windows");
    }
    const GLXFBConfig config = configs[0];
    XFree (configs);

    const std::array<int, 7> contextAttributes {
        contextMajorVersion, 3,
        contextMinorVersion, 3,
        contextProfileMask, contextCoreProfileBit,
        None
    };
    {
        ScopedErrorTrap trap (dpy);
        handles->context = create (dpy, config, nullptr, True, contextAttributes.data());
        if (trap.failed() && handles->context != nullptr)
        {
            glXDestroyContext (dpy, handles->context);
            handles->context = nullptr;
        }
    }
    if (handles->context == nullptr)
        throw GLError ("No OpenGL context: GLX could not create an OpenGL 3.3 core context");
}

GLXSharedContext::~GLXSharedContext() = default;

void GLXSharedContext::makeCurrent()
{
    const auto self = std::this_thread::get_id();
    auto expected = std::thread::id {};
    if (! owner.compare_exchange_strong (expected, self))
    {
        if (expected == self && isCurrent())
            return;
        if (expected != self)
            throw GLError ("The shared OpenGL context is current on another thread");
    }

    bool made = false;
    {
        const ScopedDisplayLock lock (handles->display);
        made = glXMakeContextCurrent (handles->display, None, None, handles->context) == True;
    }
    if (! made)
    {
        owner = std::thread::id {};
        throw GLError ("The shared OpenGL context could not be made current on the X display");
    }
}

bool GLXSharedContext::isCurrent() const
{
    return glXGetCurrentContext() == handles->context;
}

void GLXSharedContext::releaseCurrent()
{
    if (! isCurrent())
        return;

    {
        const ScopedDisplayLock lock (handles->display);
        glXMakeContextCurrent (handles->display, None, None, nullptr);
    }
    owner = std::thread::id {};
}

void* GLXSharedContext::nativeHandle() const
{
    return handles->context;
}

std::string GLXSharedContext::windowSystem() const
{
    return "GLX";
}

} // namespace qv
