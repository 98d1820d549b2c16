/*
 * Checks that render kits are views onto one process-wide context, buffer pool and copier, and
 * that a kit made on one thread works on the render queue. The first two tests run in the test
 * process itself. The death tests run in child processes that exit with 0 when their check holds,
 * because the order of creation and a failed creation show only while the shared objects do not
 * exist yet.
 */
#include "GPUTestSupport.h"

#include "platform/gl/GLError.h"
#include "render/gpu/ISFRenderKit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace qv {
namespace {

TEST (ISFRenderKit, EveryKitRefersToTheProcesssOneContextPoolAndCopier)
{
    const ISFRenderKit first;
    const ISFRenderKit second;

    ASSERT_NE (first.context(), nullptr);
    ASSERT_NE (first.bufferPool(), nullptr);
    ASSERT_NE (first.bufferCopier(), nullptr);
    EXPECT_EQ (first.context(), second.context());
    EXPECT_EQ (first.bufferPool(), second.bufferPool());
    EXPECT_EQ (first.bufferCopier(), second.bufferCopier());
    EXPECT_EQ (first.context(), &GLPlatform::shared());
    EXPECT_EQ (first.bufferPool(), &GPUBufferPool::shared());
    EXPECT_EQ (first.bufferCopier(), &GPUBufferCopier::shared());
}

TEST (ISFRenderKit, AKitMadeOnTheMainThreadRendersOnTheRenderThread)
{
    const ISFRenderKit kit;
    EXPECT_FALSE (kit.context()->isCurrent());

    const auto pixel = renderQueue().sync ([&kit]
    {
        // This block never calls makeCurrent itself, unlike onRenderThread, yet the context has to
        // be current by the time the fill is done.
        auto buffer = kit.bufferPool()->allocate (2, 2, PixelFormat::rgba8);
        kit.bufferCopier()->fill (*buffer, { 0, 1, 0, 1 });
        EXPECT_TRUE (kit.context()->isCurrent());
        return test::pixelAt (test::readPixels (*buffer), 2, 1, 1);
    });
    EXPECT_EQ (pixel, (test::Pixel { 0, 255, 0, 255 }));
    // The context became current on the render thread only; the thread that made the kit must
    // still be without it.
    EXPECT_FALSE (kit.context()->isCurrent());
}

// The cases below need a process in which nothing has made the GPU objects yet: each runs in a
// fresh child process.
class ISFRenderKitDeathTest : public ::testing::Test
{
protected:
    // In this style GoogleTest starts the test binary anew for each death test instead of only
    // forking, so the child does not inherit GPU objects made by earlier tests.
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

TEST_F (ISFRenderKitDeathTest, AskingForThePoolOrCopierFirstMakesTheContextFirst)
{
    // The pool and the copier each get their own child, since the first call leaves a context
    // behind and `before` would then be true for the second.
    EXPECT_EXIT (
        {
            const bool before = GLPlatform::isCreated();
            GPUBufferPool::shared();
            std::exit (! before && GLPlatform::isCreated() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (
        {
            const bool before = GLPlatform::isCreated();
            GPUBufferCopier::shared();
            std::exit (! before && GLPlatform::isCreated() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST_F (ISFRenderKitDeathTest, KitsMadeAtOnceOnManyThreadsShareOneSetOfObjects)
{
    // Each thread writes only its own slot of a vector sized beforehand, so the references stay
    // valid, and the joins make the slots readable here.
    EXPECT_EXIT (
        {
            constexpr int threadCount = 8;
            std::vector<std::unique_ptr<ISFRenderKit>> kits (threadCount);
            std::vector<std::thread> threads;
            for (auto& kit : kits)
                threads.emplace_back ([&kit] { kit = std::make_unique<ISFRenderKit>(); });
            for (auto& thread : threads)
                thread.join();

            bool same = kits.front()->context() != nullptr;
            for (const auto& kit : kits)
                same = same && kit->context() == kits.front()->context() && kit->bufferPool() == kits.front()->bufferPool()
                       && kit->bufferCopier() == kits.front()->bufferCopier();
            std::exit (same ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

// A window system that cannot give a context.
class RefusingContext final : public GLContext
{
public:
    // The last test looks for this text in the child's error output.
    void makeCurrent() override { throw GLError ("No OpenGL context: the display offers no pixel format"); }
    bool isCurrent() const override { return false; }
    void releaseCurrent() override {}
    void* nativeHandle() const override { return nullptr; }
    std::string windowSystem() const override { return "refusing"; }
};

TEST_F (ISFRenderKitDeathTest, WithoutAContextTheKitIsEmptyAndTheConsoleSaysWhy)
{
    // The refusing context is installed before the kit is made. The constructor must not let the
    // GLError escape: it leaves all three pointers null and prints the reason. The pattern is a
    // regular expression, hence the escaped brackets.
    EXPECT_EXIT (
        {
            GLPlatform::install (std::make_unique<RefusingContext>());
            const ISFRenderKit kit;
            const bool empty = kit.context() == nullptr && kit.bufferPool() == nullptr && kit.bufferCopier() == nullptr;
            std::exit (empty && ! GLPlatform::isCreated() ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "\\[RENDER KIT\\] No OpenGL context: the display offers no pixel format");
}

} // namespace
} // namespace qv
