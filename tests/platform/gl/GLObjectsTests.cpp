/*
 * Checks against a live driver that GL wrappers delete what they own when ownership ends, and that
 * a fence signals. The test bodies run on the GL thread, since object names can be queried only
 * while a context is current, and the fence test hands its wait status back to be judged on the
 * calling thread.
 */
#include "GLTestThread.h"

#include "platform/gl/GLObjects.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::onGLThread;

// A buffer name counts as an object for glIsBuffer only once it has been bound.
GLBufferObject boundBuffer()
{
    auto buffer = GLBufferObject::create();
    glBindBuffer (GL_ARRAY_BUFFER, buffer.get());
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    return buffer;
}

TEST (GLObjects, OwnersDeleteTheirObjectOnceAndMovesHandItOver)
{
    onGLThread ([]
    {
        GLuint first = 0;
        GLuint second = 0;
        {
            auto a = boundBuffer();
            auto b = boundBuffer();
            first = a.get();
            second = b.get();
            ASSERT_TRUE (glIsBuffer (first));

            GLBufferObject moved (std::move (a));
            EXPECT_FALSE (a);
            EXPECT_EQ (moved.get(), first);
            EXPECT_TRUE (glIsBuffer (first)) << "a move must not delete";

            // Assigning over an owner deletes what it held before.
            b = std::move (moved);
            EXPECT_FALSE (glIsBuffer (second));
            EXPECT_TRUE (glIsBuffer (first));
        }
        // b owned first when the block ended; a and moved had given it up.
        EXPECT_FALSE (glIsBuffer (first));
        EXPECT_EQ (glGetError(), static_cast<GLenum> (GL_NO_ERROR));
    });
}

TEST (GLObjects, FenceSignalsAfterEarlierWork)
{
    const auto status = onGLThread ([]
    {
        auto fence = GLFence::create();
        EXPECT_TRUE (fence);
        // The flush bit sends the fence to the driver; without it the wait could run out its five
        // seconds (the timeout is in nanoseconds).
        return glClientWaitSync (fence.get(), GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000);
    });
    EXPECT_TRUE (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) << status;
}

} // namespace
} // namespace qv
