#include "ChainItemFixtures.h"
#include "WrapperTestSupport.h"

#include "platform/coding/DecodingError.h"
#include "support/BoundedStackThread.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv::test {

namespace {

constexpr Pixel grey { 0.25f, 0.25f, 0.25f, 1 };

// Less than the stack of the main thread and of the render queue's thread (8 MiB where the
// system gives threads its default), so what fits here fits there with room to spare.
constexpr std::size_t smallStack = 2u << 20;

// The record of the item wrapped in `levels` items, each the only item of the one around it.
Json nestedItemRecord (int levels, Json item)
{
    for (int i = 0; i < levels; ++i)
    {
        Json outer = toJson (VideoEffect());
        outer["renderer"] = Json { { "effect", Json { { "_0", std::move (item) } } } };
        item = std::move (outer);
    }
    return item;
}

std::shared_ptr<VideoEffect> readItem (const Json& record)
{
    return fromJson<std::shared_ptr<VideoEffect>> (record);
}

class DeepNesting : public ::testing::Test
{
protected:
    ~DeepNesting() override { settle(); }

    // A shader item that paints the whole frame grey, as a record.
    Json greyItemRecord() const
    {
        return toJson (*itemAround (ISFRenderWrapper::isf (folder.wrapperOver ("Level"))));
    }

    // Render thread: one frame of the item as a chain renders it, over a red input.
    std::shared_ptr<FrameBuffer> renderFrame (VideoEffect& item) const
    {
        item.updateDryWets (nullptr, &project);
        const auto input = std::shared_ptr<FrameBuffer> (solidBuffer (4, 2, Pixel { 1, 0, 0, 1 }));
        return item.renderSource (input, input, nullptr, project, pixelSize (4, 2));
    }

    TestShaderFolder folder;
    ChainTestProject project;
};

} // namespace

TEST_F (DeepNesting, TheDeepestChainIsReadWrittenHashedComparedAndRenderedWithStackToSpare)
{
    const auto record = nestedItemRecord (ISFRenderWrapper::maxNestingDepth, greyItemRecord());

    // What the main thread does with it: read, write, hash, compare, free.
    const auto checkModelSide = [&] {
        const auto item = readItem (record);
        const auto copy = readItem (toJson (*item));
        EXPECT_EQ (toJson (*copy), toJson (*item));
        EXPECT_TRUE (*item == *item);
        EXPECT_EQ (item->hashValue(), item->hashValue());
        // The innermost shader wrappers are new objects, so the copies differ at the bottom.
        EXPECT_FALSE (*item == *copy);
        EXPECT_NE (item->hashValue(), copy->hashValue());
        EXPECT_EQ (item->renderer().get().name(), "Level");
    };
    checkModelSide();
    testing::runWithStackOf (smallStack, checkModelSide);

    // The render thread renders every level down to the shader; so does a thread of the small
    // stack, with the shared context handed over to it for the frame.
    const auto item = readItem (record);
    const auto pixel = onRenderThread ([&] {
        const auto frame = renderFrame (*item);
        return readBack (static_cast<const GPUBuffer&> (*frame)).front();
    });
    EXPECT_TRUE (near (pixel, grey)) << describe (pixel);
    onRenderThread ([&] {
        GLPlatform::shared().releaseCurrent();
        testing::runWithStackOf (smallStack, [&] {
            GLPlatform::shared().makeCurrent();
            EXPECT_NE (renderFrame (*item), nullptr);
            GLPlatform::shared().releaseCurrent();
        });
        GLPlatform::shared().makeCurrent();
        return 0;
    });
}

TEST_F (DeepNesting, OneLevelPastTheDeepestIsRefusedWithOneConsoleLine)
{
    const auto record = nestedItemRecord (ISFRenderWrapper::maxNestingDepth + 1, greyItemRecord());

    ::testing::internal::CaptureStderr();
    try
    {
        readItem (record);
        ADD_FAILURE() << "read an item nested past the bound";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.description(), "Wrong type for Video Effect");
        // The record read, the innermost item that failed and why: not a link per level.
        const auto described = error.describe();
        std::size_t links = 0;
        for (auto at = described.find ("<- underlying"); at != std::string::npos; at = described.find ("<- underlying", at + 1))
            ++links;
        EXPECT_EQ (links, 2u) << described.size() << " characters";
        EXPECT_NE (described.find ("nested more than 256 levels deep"), std::string::npos);
    }
    const auto console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ (std::count (console.begin(), console.end(), '\n'), 1) << console.size() << " characters printed";
    EXPECT_EQ (console.rfind ("Video FX Error dataCorrupted at ", 0), 0u) << console.substr (0, 200);
    EXPECT_NE (console.find ("nested more than 256 levels deep"), std::string::npos);
}

} // namespace qv::test
