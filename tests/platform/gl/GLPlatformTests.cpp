#include "GLTestThread.h"

#include "platform/gl/EGLHeadlessContext.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace qv {
namespace {

using test::glThread;
using test::onGLThread;
using ::testing::HasSubstr;

TEST (GLPlatform, GivesACoreContextOfAtLeast33)
{
    const auto [major, minor, profile] = onGLThread ([]
    {
        GLint mask = 0;
        glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &mask);
        return std::tuple { GLPlatform::shared().majorVersion(), GLPlatform::shared().minorVersion(), mask };
    });

    EXPECT_TRUE (major > 3 || (major == 3 && minor >= 3)) << major << "." << minor;
    EXPECT_NE (profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_FALSE (GLPlatform::shared().renderer().empty());
    EXPECT_THAT (GLPlatform::shared().description(), HasSubstr ("EGL surfaceless"));
    EXPECT_THAT (GLPlatform::shared().description(), HasSubstr (GLPlatform::shared().renderer()));
}

TEST (GLPlatform, FirstUseFromAnotherThreadLeavesTheContextFreeForTheGLThread)
{
    // Made here, on the test's main thread, as a project made on the main thread would.
    auto& platform = GLPlatform::shared();
    EXPECT_FALSE (platform.isCurrent());
    EXPECT_TRUE (onGLThread ([&platform] { return platform.isCurrent(); }));
}

TEST (GLPlatform, IsCurrentOnOneThreadAtATime)
{
    auto& platform = GLPlatform::shared();
    onGLThread ([] {});

    EXPECT_FALSE (platform.isCurrent());
    try
    {
        platform.makeCurrent();
        FAIL() << "the context was made current on a second thread";
    }
    catch (const GLError& error)
    {
        EXPECT_THAT (error.what(), HasSubstr ("current on another thread"));
    }

    // Once the GL thread lets go, another thread may take it, and give it back.
    glThread().sync ([&platform] { platform.releaseCurrent(); });
    std::thread other ([&platform]
    {
        platform.makeCurrent();
        EXPECT_TRUE (platform.isCurrent());
        platform.releaseCurrent();
        EXPECT_FALSE (platform.isCurrent());
    });
    other.join();
    EXPECT_TRUE (onGLThread ([&platform] { return platform.isCurrent(); }));
}

TEST (GLPlatform, MakeCurrentTwiceKeepsTheContext)
{
    const bool current = onGLThread ([]
    {
        auto& platform = GLPlatform::shared();
        platform.makeCurrent();
        platform.makeCurrent();
        GLint framebuffer = -1;
        glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        return platform.isCurrent() && glGetError() == GL_NO_ERROR && framebuffer == 0;
    });
    EXPECT_TRUE (current);
}

TEST (GLPlatform, AnotherHeadlessContextComingAndGoingLeavesTheSharedOneWorking)
{
    onGLThread ([] {});
    {
        // EGL gives both the same display; this one must not terminate it on its way out.
        EGLHeadlessContext other;
        other.makeCurrent();
        other.releaseCurrent();
    }

    const bool works = glThread().sync ([]
    {
        auto& platform = GLPlatform::shared();
        platform.releaseCurrent();
        platform.makeCurrent();
        GLuint buffer = 0;
        glGenBuffers (1, &buffer);
        glBindBuffer (GL_ARRAY_BUFFER, buffer);
        const bool made = glIsBuffer (buffer) == GL_TRUE;
        glDeleteBuffers (1, &buffer);
        return made && platform.isCurrent();
    });
    EXPECT_TRUE (works);
}

TEST (GLPlatform, MakeCurrentAlwaysLandsOnTheContextAskedForWhateverWasCurrentBefore)
{
    // makeCurrent skips EGL when this thread already has the context: every way the thread's
    // current context changes must be seen, or a later makeCurrent would leave another one.
    std::thread other ([]
    {
        auto first = std::make_unique<EGLHeadlessContext>();
        auto second = std::make_unique<EGLHeadlessContext>();
        first->makeCurrent();
        EXPECT_TRUE (first->isCurrent());
        second->makeCurrent();
        EXPECT_TRUE (second->isCurrent());
        first->makeCurrent();
        EXPECT_TRUE (first->isCurrent()) << "switching back";

        first->releaseCurrent();
        first->makeCurrent();
        EXPECT_TRUE (first->isCurrent()) << "after a release";

        // Destroying a context takes it on this thread to free it, and leaves none current.
        second.reset();
        first->makeCurrent();
        EXPECT_TRUE (first->isCurrent()) << "after another context went";

        first.reset();
        EGLHeadlessContext third;
        third.makeCurrent();
        EXPECT_TRUE (third.isCurrent()) << "a new context in the old one's place";
        third.releaseCurrent();
    });
    other.join();
}

TEST (GLPlatform, InstallAfterFirstUseIsRefused)
{
    GLPlatform::shared();
    EXPECT_THROW (GLPlatform::install (std::make_unique<EGLHeadlessContext>()), GLError);
}

// A windowed platform stands in for the headless one behind the same interface.
class NamedContext final : public GLContext
{
public:
    void makeCurrent() override { inner.makeCurrent(); }
    bool isCurrent() const override { return inner.isCurrent(); }
    void releaseCurrent() override { inner.releaseCurrent(); }
    void* nativeHandle() const override { return inner.nativeHandle(); }
    std::string windowSystem() const override { return "installed test context"; }

private:
    EGLHeadlessContext inner;
};

TEST (GLPlatformDeathTest, AContextInstalledBeforeFirstUseIsTheOneUsed)
{
    // A fresh process, so that nothing has made the platform yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            auto context = std::make_unique<NamedContext>();
            void* handle = context->nativeHandle();
            GLPlatform::install (std::move (context));
            const bool used = ! GLPlatform::isCreated() && GLPlatform::shared().nativeHandle() == handle
                              && GLPlatform::shared().description().find ("installed test context") != std::string::npos;
            std::exit (used ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

} // namespace
} // namespace qv
