#pragma once

#include "platform/dispatch/SerialQueue.h"
#include "platform/gl/GLPlatform.h"

#include <utility>

namespace qv::test {

// The one thread of these tests that holds the shared context, as the render thread does.
inline SerialQueue& glThread()
{
    static SerialQueue queue ("qv.test.gl");
    return queue;
}

// Runs a block on the GL thread with the shared context current and gives its result.
template <class Block>
auto onGLThread (Block&& block)
{
    return glThread().sync ([&block]
    {
        GLPlatform::shared().makeCurrent();
        return block();
    });
}

} // namespace qv::test
