#include "platform/gl/GLPlatform.h"

#include "platform/NoDestructor.h"
#include "platform/gl/EGLHeadlessContext.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"

#include <atomic>
#include <mutex>

namespace qv {

namespace {

// The context waiting for the first call of shared(); whether that call has taken it (so an
// install now would come too late) and whether the platform stands.
std::mutex installMutex;
std::unique_ptr<GLContext> installedContext;
bool contextTaken = false;
std::atomic<bool> platformCreated { false };

std::unique_ptr<GLContext> takeContextForPlatform()
{
    const std::lock_guard lock (installMutex);
    contextTaken = true;
    if (installedContext != nullptr)
        return std::move (installedContext);
    return std::make_unique<EGLHeadlessContext>();
}

std::string glString (GLenum name)
{
    const auto* text = glGetString (name);
    return text != nullptr ? reinterpret_cast<const char*> (text) : "";
}

} // namespace

GLPlatform& GLPlatform::shared()
{
    // A throwing initialiser leaves the static unmade, so the next call tries again.
    static NoDestructor<GLPlatform> platform ([] { return makePlatform(); });
    return platform.get();
}

GLPlatform GLPlatform::makePlatform()
{
    try
    {
        return GLPlatform (takeContextForPlatform());
    }
    catch (...)
    {
        // Nothing was made on the failed context: a windowed one may still be installed.
        const std::lock_guard lock (installMutex);
        contextTaken = false;
        throw;
    }
}

bool GLPlatform::isCreated() noexcept
{
    return platformCreated.load();
}

void GLPlatform::install (std::unique_ptr<GLContext> newContext)
{
    const std::lock_guard lock (installMutex);
    if (contextTaken)
        throw GLError ("The OpenGL platform is already in use; a context must be installed before first use");
    installedContext = std::move (newContext);
}

GLPlatform::GLPlatform (std::unique_ptr<GLContext> newContext)
    : context (std::move (newContext))
{
    // Read what the driver gave on the creating thread, then let go, so that the render thread
    // can take the context even when the first use came from another thread.
    const bool wasCurrent = context->isCurrent();
    context->makeCurrent();

    glGetIntegerv (GL_MAJOR_VERSION, &major);
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    GLint profile = 0;
    glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &profile);
    vendorName = glString (GL_VENDOR);
    rendererName = glString (GL_RENDERER);
    versionText = glString (GL_VERSION);

    if (! wasCurrent)
        context->releaseCurrent();

    if (major < 3 || (major == 3 && minor < 3) || (profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0)
        throw GLError ("No OpenGL context: the driver gave OpenGL " + versionText + ", not 3.3 core or newer");

    platformCreated = true;
}

GLPlatform::~GLPlatform() = default;

void GLPlatform::makeCurrent()
{
    context->makeCurrent();
}

bool GLPlatform::isCurrent() const
{
    return context->isCurrent();
}

void GLPlatform::releaseCurrent()
{
    context->releaseCurrent();
}

void* GLPlatform::nativeHandle() const
{
    return context->nativeHandle();
}

std::string GLPlatform::description() const
{
    return "OpenGL " + std::to_string (major) + "." + std::to_string (minor) + " core on " + rendererName
           + " by " + vendorName + ", " + context->windowSystem();
}

} // namespace qv
