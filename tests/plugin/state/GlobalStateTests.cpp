/*
 * Checks that the global state hands out the process's one render queue and that its blocks run on
 * a thread other than the caller's.
 */
#include "plugin/state/GlobalState.h"

#include "platform/dispatch/RenderQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

TEST (GlobalState, TheRenderQueueIsOneLabelledQueueForTheProcess)
{
    auto& queue = GlobalState::renderQueue();
    EXPECT_EQ (&queue, &GlobalState::renderQueue());
    EXPECT_EQ (&queue, &renderQueue());
    EXPECT_EQ (queue.label(), "com.tessellumstudio.renderQueue");

    const auto caller = std::this_thread::get_id();
    EXPECT_NE (queue.sync ([] { return std::this_thread::get_id(); }), caller);
    // Asked inside the block, where the queue's own thread is running.
    EXPECT_TRUE (queue.sync ([&] { return queue.isCurrent(); }));
}

} // namespace
} // namespace qv
