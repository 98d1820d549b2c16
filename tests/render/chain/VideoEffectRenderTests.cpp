/*
 * Checks which frame an effect item hands on and which one it keeps. The tests build items around
 * different sources, feed them uniform frames or none, and look at two results: the frame
 * renderSource returns, which is the output mixed over the input, and isfBuffer(), the item's
 * stored output before mixing. GL work goes through onRenderThread, while settle() lets
 * main-thread work finish between renders. Since the frames are uniform, one pixel tells which
 * source won.
 */
#include "ChainItemFixtures.h"
#include "WrapperTestSupport.h"

#include "render/mix/ISFMixer.h"
#include "support/RenderQueue.h"
#include "values/FloatValue.h"
#include "values/QuorvelaTextureManager.h"
#include "values/TextureValue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

constexpr Pixel red { 1, 0, 0, 1 };
constexpr Pixel green { 0, 1, 0, 1 };
constexpr Pixel blue { 0, 0, 1, 1 };
constexpr Pixel grey { 0.25f, 0.25f, 0.25f, 1 };

class ChainItemRender : public ::testing::Test
{
protected:
    // An item over the test shader that paints the whole frame grey.
    std::shared_ptr<VideoEffect> greyItem() const
    {
        auto item = itemAround (ISFRenderWrapper::isf (folder.wrapperOver ("Level")));
        // Rendering once without input makes the shader load, which in turn queues the parameter
        // building that settle() waits for.
        render (*item, nullptr);
        settle(); // the scene's parameters are built on the main thread after its first load
        return item;
    }

    std::shared_ptr<FrameBuffer> render (VideoEffect& item, std::shared_ptr<FrameBuffer> input,
                                         std::shared_ptr<FrameBuffer> chainInput = nullptr) const
    {
        return onRenderThread ([&] { return item.renderSource (input, chainInput, nullptr, project, pixelSize (4, 2)); });
    }

    std::shared_ptr<FrameBuffer> solid (Pixel colour) const
    {
        return onRenderThread ([&] { return std::shared_ptr<FrameBuffer> (solidBuffer (4, 2, colour)); });
    }

    // The cast is unchecked, so the frame must be non-null and really be a GPUBuffer.
    static Pixel firstPixel (const std::shared_ptr<FrameBuffer>& buffer)
    {
        return onRenderThread ([&] { return readBack (static_cast<const GPUBuffer&> (*buffer)).front(); });
    }

    static void setDryWet (VideoEffect& item, float amount)
    {
        onRenderThread ([&] { item.mixer().dryWet().applyInputValue (amount); return 0; });
    }

    TestShaderFolder folder;
    ChainTestProject project;
};

} // namespace

TEST_F (ChainItemRender, AShaderItemLaysItsFrameOverTheInput)
{
    const auto item = greyItem();
    const auto result = render (*item, solid (red));
    ASSERT_NE (result, nullptr);
    // Opaque grey hides the red completely at the mixer's starting amount; any share of red would
    // lift the first channel above 0.25.
    EXPECT_TRUE (near (firstPixel (result), grey)) << describe (firstPixel (result));
    EXPECT_TRUE (near (firstPixel (item->isfBuffer()), grey));
}

TEST_F (ChainItemRender, AFirstItemWithoutInputKeepsItsOutputButHandsOnNothing)
{
    const auto item = greyItem();
    EXPECT_EQ (render (*item, nullptr), nullptr);
    ASSERT_NE (item->isfBuffer(), nullptr);
    EXPECT_TRUE (near (firstPixel (item->isfBuffer()), grey));
}

TEST_F (ChainItemRender, AClosedOrDisabledItemPassesItsInputAndKeepsItsLastOutput)
{
    const auto item = greyItem();
    const auto input = solid (red);
    render (*item, input);
    const auto kept = item->isfBuffer();

    setDryWet (*item, 0.0f);
    // Compares pointers, not colours: a closed item returns the very buffer it was given, and its
    // stored output is still the buffer from before.
    EXPECT_EQ (render (*item, input), input);
    EXPECT_EQ (item->isfBuffer(), kept);

    setDryWet (*item, 1.0f);
    EXPECT_NE (render (*item, input), input);
    const auto reopened = item->isfBuffer();
    item->setEnabled (false);
    EXPECT_EQ (render (*item, input), input);
    EXPECT_EQ (item->isfBuffer(), reopened);
}

TEST_F (ChainItemRender, ATextureSamplerTakesTheChainInputATracksLastFrameOrItsInput)
{
    const auto input = solid (red);
    const auto chainInput = solid (blue);
    const auto track = Uuid::random();
    onRenderThread ([&] { QuorvelaTextureManager::shared().setLastFrame (track, solidBuffer (4, 2, green)); return 0; });

    // Each route has its own colour: blue comes from the chain input, green from the track's last
    // frame, red from the item's own input. The last case uses a fresh id that was never given a
    // frame, so it falls back to red.
    const struct { const char* what; TextureValue::TextureSource source; Pixel expected; } cases[] = {
        { "the chain's input", TextureValue::InputTexture {}, blue },
        { "a track that rendered", track, green },
        { "a track that never rendered", Uuid::random(), red },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto sampler = std::make_shared<TextureRenderer> (std::make_shared<TextureValue> (each.source));
        const auto item = itemAround (ISFRenderWrapper::textureSampler (sampler));
        settle();
        const auto result = render (*item, input, chainInput);
        ASSERT_NE (result, nullptr);
        EXPECT_TRUE (near (firstPixel (result), each.expected)) << describe (firstPixel (result));
    }
    // The texture manager is shared, so the track's frame is taken out again for the tests that
    // follow.
    onRenderThread ([&] { QuorvelaTextureManager::shared().remove (track); return 0; });
}

TEST_F (ChainItemRender, ASourceThisBuildKeepsAsARecordRendersNothing)
{
    const auto item = greyItem();
    const auto input = solid (red);
    render (*item, input);
    // The render before left an output behind, so the null check below shows that this kind drops
    // it.
    item->setRenderer (keptSource (RendererKind::gif));
    EXPECT_EQ (render (*item, input), input);
    EXPECT_EQ (item->isfBuffer(), nullptr);
}

TEST_F (ChainItemRender, KindsRunElsewhereKeepTheEarlierOutputAndMixIt)
{
    const auto item = greyItem();
    const auto input = solid (red);
    render (*item, input);
    // An empty wrapper draws nothing itself, so the grey in the result can only come from the
    // first render.
    item->setRenderer (ISFRenderWrapper::empty());
    const auto result = render (*item, input);
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (near (firstPixel (result), grey)) << "the stored output stays and is laid over the input";
}

TEST_F (ChainItemRender, ANestedItemRendersThroughBothMixers)
{
    const auto inner = greyItem();
    // The inner item acts as the outer one's source, so grey has to show up both in the outer's
    // stored output and, after its mixer, in the returned frame.
    const auto outer = itemAround (ISFRenderWrapper::effect (inner));
    const auto result = render (*outer, solid (red));
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (near (firstPixel (result), grey));
    ASSERT_NE (outer->isfBuffer(), nullptr);
    EXPECT_TRUE (near (firstPixel (outer->isfBuffer()), grey));
}

} // namespace qv::test
