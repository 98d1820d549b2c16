/*
 * Exercises a GLX context that needs no window: drawing goes into framebuffer objects, and the
 * pixels are read back to prove it worked. The fixture opens a display, makes the context on it
 * and keeps a serial queue as a second thread, so tests can pass the context between the queue and
 * their own thread. A context is current on one thread at a time, so a handover starts with a
 * release on the thread that holds it.
 */
#include "platform/dispatch/SerialQueue.h"
#include "platform/gl/GL.h"
#include "platform/gl/GLError.h"
#include "platform/gl/GLXSharedContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool) would rename GoogleTest's own names.
#include <GL/glx.h>
#include <X11/Xlib.h>
#undef None
#undef Bool

namespace qv {
namespace {

using ::testing::HasSubstr;

// An X display of the test's own, and the GLX context on it; skipped where no X server runs.
class GLXContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Xlib is used from both the test's thread and the worker, so its locking must be set up
        // before the display is opened.
        XInitThreads();
        display = XOpenDisplay (nullptr);
        // A skip here leaves out the test body but still runs TearDown, which is why that checks
        // both pointers for null.
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
        context = std::make_unique<GLXSharedContext> (display);
    }

    void TearDown() override
    {
        // A context is released by the thread that holds it, so this runs on the worker; the
        // context then goes before the display it was made on.
        if (context != nullptr)
            worker.sync ([this] { context->releaseCurrent(); });
        context.reset();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
    std::unique_ptr<GLXSharedContext> context;
    SerialQueue worker { "qv.test.glx" };
};

struct Colour
{
    int red, green, blue, alpha;
    friend bool operator== (const Colour&, const Colour&) = default;
};

// Draws a red left half and a blue right half into an 8 x 4 framebuffer object of the current
// context and reads back one pixel of each half; both are black when nothing was drawn.
std::pair<Colour, Colour> drawHalvesAndReadBack()
{
    constexpr int width = 8;
    constexpr int height = 4;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers (1, &framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ (glCheckFramebufferStatus (GL_FRAMEBUFFER), static_cast<GLenum> (GL_FRAMEBUFFER_COMPLETE));

    glViewport (0, 0, width, height);
    // glClear ignores the viewport but obeys the scissor box, so the two clears fill columns 0 to
    // 3 red and 4 to 7 blue without any shader.
    glEnable (GL_SCISSOR_TEST);
    glScissor (0, 0, width / 2, height);
    glClearColor (1.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glScissor (width / 2, 0, width / 2, height);
    glClearColor (0.0f, 0.0f, 1.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glDisable (GL_SCISSOR_TEST);

    std::vector<std::uint8_t> pixels (width * height * 4);
    // Rows are 8 * 4 = 32 bytes with no padding, which the offsets computed below rely on.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ (glGetError(), static_cast<GLenum> (GL_NO_ERROR));

    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers (1, &framebuffer);
    glDeleteTextures (1, &texture);

    auto at = [&pixels] (int x, int y) {
        // Four bytes a pixel: at (1, 2) starts at byte (2 * 8 + 1) * 4 = 68, and at (6, 1) at byte
        // (1 * 8 + 6) * 4 = 56.
        const auto i = static_cast<std::size_t> ((y * width + x) * 4);
        return Colour { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
    };
    return { at (1, 2), at (width - 2, 1) };
}

TEST_F (GLXContextTest, DrawsIntoAFramebufferOnAWorkerThreadWithoutAWindow)
{
    struct Result
    {
        GLint major = 0, minor = 0, profile = 0;
        bool currentHandle = false;
        std::pair<Colour, Colour> halves;
    };
    const auto result = worker.sync ([this]
    {
        context->makeCurrent();
        Result r;
        glGetIntegerv (GL_MAJOR_VERSION, &r.major);
        glGetIntegerv (GL_MINOR_VERSION, &r.minor);
        glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &r.profile);
        // Asks GLX itself as well as the wrapper, so isCurrent is checked against what is really
        // current on the worker.
        r.currentHandle = glXGetCurrentContext() == context->nativeHandle() && context->isCurrent();
        r.halves = drawHalvesAndReadBack();
        return r;
    });

    EXPECT_TRUE (result.major > 3 || (result.major == 3 && result.minor >= 3)) << result.major << "." << result.minor;
    EXPECT_NE (result.profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_TRUE (result.currentHandle);
    EXPECT_EQ (result.halves.first, (Colour { 255, 0, 0, 255 }));
    EXPECT_EQ (result.halves.second, (Colour { 0, 0, 255, 255 }));
    EXPECT_EQ (context->windowSystem(), "GLX");
    // Not current on the test's own thread, which never took it.
    EXPECT_FALSE (context->isCurrent());
}

TEST_F (GLXContextTest, IsCurrentOnOneThreadAtATime)
{
    // The second call must be harmless on the thread that already holds the context.
    worker.sync ([this] { context->makeCurrent(); context->makeCurrent(); });

    try
    {
        context->makeCurrent();
        // FAIL returns from the test rather than throwing, so the catch below cannot swallow it.
        FAIL() << "the context was made current on a second thread";
    }
    catch (const GLError& error)
    {
        EXPECT_THAT (error.what(), HasSubstr ("current on another thread"));
    }

    // Once the worker lets go, this thread may take it, and hand it back.
    worker.sync ([this] { context->releaseCurrent(); EXPECT_FALSE (context->isCurrent()); });
    context->makeCurrent();
    EXPECT_TRUE (context->isCurrent());
    EXPECT_EQ (drawHalvesAndReadBack().first, (Colour { 255, 0, 0, 255 }));
    context->releaseCurrent();
    // Leaves the context with the worker again, where TearDown releases it.
    EXPECT_TRUE (worker.sync ([this] { context->makeCurrent(); return context->isCurrent(); }));
}

// A view's context made with the engine context's handle as its share sees the engine's
// textures, which is how windows show the engine's frames.
TEST_F (GLXContextTest, AContextSharingTheHandleSeesItsTextures)
{
    const std::array<std::uint8_t, 4> green { 0, 255, 0, 255 };
    const GLuint texture = worker.sync ([this, &green]
    {
        context->makeCurrent();
        GLuint made = 0;
        glGenTextures (1, &made);
        glBindTexture (GL_TEXTURE_2D, made);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green.data());
        // Another context can count on the texture's contents only once the upload is complete, so
        // the worker waits for that before giving out the name.
        glFinish();
        return made;
    });

    const std::array<int, 5> configAttributes { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, 0 };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), configAttributes.data(), &count);
    ASSERT_TRUE (configs != nullptr && count > 0);
    using Create = GLXContext (*) (Display*, GLXFBConfig, GLXContext, int, const int*);
    const auto create = reinterpret_cast<Create> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    const std::array<int, 7> attributes { 0x2091, 3, 0x2092, 3, 0x9126, 1, 0 };
    GLXContext view = create (display, configs[0], static_cast<GLXContext> (context->nativeHandle()), True, attributes.data());
    // The list is freed once configs[0] has been used, and ahead of the assertion, so a failed
    // creation does not leak it.
    XFree (configs);
    ASSERT_NE (view, nullptr);

    ASSERT_TRUE (glXMakeContextCurrent (display, 0, 0, view));
    // Contexts share textures but not framebuffer objects, so the view makes its own to read the
    // texture through; it also has no window to read from.
    GLuint framebuffer = 0;
    glGenFramebuffers (1, &framebuffer);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D (GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::array<std::uint8_t, 4> read {};
    glReadPixels (0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    const bool isShared = glIsTexture (texture) == GL_TRUE;
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers (1, &framebuffer);
    // GLX puts off destroying a context that is still current, so it is released first.
    glXMakeContextCurrent (display, 0, 0, nullptr);
    glXDestroyContext (display, view);

    EXPECT_TRUE (isShared);
    EXPECT_EQ (read, green);
}

// Uses no fixture, so it runs even where there is no X server.
TEST (GLXSharedContext, ANullDisplayIsRefusedWithAReason)
{
    try
    {
        GLXSharedContext context (nullptr);
        FAIL() << "made a context without a display";
    }
    catch (const GLError& error)
    {
        EXPECT_THAT (error.what(), HasSubstr ("X display"));
    }
}

} // namespace
} // namespace qv
