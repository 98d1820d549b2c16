#include "ChainTestSupport.h"

#include "project/Project.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTestSupport.h"
#include "render/mix/ISFMixer.h"
#include "support/RenderQueue.h"
#include "values/FloatValue.h"
#include "values/QuorvelaTextureManager.h"
#include "values/RenderSize.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::chainOf;
using test::samplerItem;

RenderSize pixels (int width, int height)
{
    RenderSize size;
    size.width = width;
    size.height = height;
    return size;
}

// Render tests over buffers whose identity shows where each frame came from: items that sample
// the chain's input or a stored track frame lay it over what is below them unchanged (black-out
// mixers at full dry/wet hand the upper frame on as it is).
class ChainRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onRenderThread ([this] {
            input = GPUBufferPool::shared().allocate (8, 8, PixelFormat::rgba8);
            stored = GPUBufferPool::shared().allocate (8, 8, PixelFormat::rgba8);
            QuorvelaTextureManager::shared().setLastFrame (storedTrack, stored);
            return 0;
        });
    }

    void TearDown() override
    {
        test::onRenderThread ([this] {
            QuorvelaTextureManager::shared().remove (storedTrack);
            input.reset();
            stored.reset();
            return 0;
        });
    }

    std::shared_ptr<VideoEffect> storedFrameItem() const { return samplerItem (storedTrack); }

    std::shared_ptr<FrameBuffer> render (Chain& chain, std::shared_ptr<FrameBuffer> from,
                                         const Track* track = nullptr)
    {
        return test::onRenderThread ([&] {
            chain.updateParameterValues (track, project);
            return chain.render (track, project, from, nullptr, pixels (8, 8));
        });
    }

    Project project;
    Uuid storedTrack = Uuid::random();
    std::shared_ptr<FrameBuffer> input;
    std::shared_ptr<FrameBuffer> stored;
};

TEST_F (ChainRender, WithoutItemsTheInputItselfComesOut)
{
    Chain chain { Chain::EffectList {} };
    EXPECT_EQ (render (chain, input), input);
    EXPECT_EQ (render (chain, nullptr), nullptr);
}

TEST_F (ChainRender, ItemsRunInOrderAndEachSeesTheChainInputAsItsSecondInput)
{
    const auto storedLast = chainOf ({ samplerItem(), storedFrameItem() });
    EXPECT_EQ (render (*storedLast, input), stored);

    // The second item samples the chain's input, not the stored frame the first one made.
    const auto inputLast = chainOf ({ storedFrameItem(), samplerItem() });
    EXPECT_EQ (render (*inputLast, input), input);
}

TEST_F (ChainRender, ItemsThatAreOffOrDryPassTheirInputOn)
{
    const auto off = storedFrameItem();
    off->setEnabled (false);
    const auto dry = storedFrameItem();
    dry->mixer().dryWet().setValueFromControl (0.0f);
    test::settle();

    const auto chain = chainOf ({ off, dry });
    EXPECT_EQ (render (*chain, input), input);
}

TEST_F (ChainRender, WithoutATrackNeitherTheFeedbackStageNorThePostFeedbackItemsRun)
{
    const auto chain = chainOf ({ storedFrameItem() });
    chain->setPostFeedback ({ samplerItem() });
    chain->setFeedback (true);
    EXPECT_EQ (render (*chain, input), stored);

    chain->setFeedback (false);
    EXPECT_EQ (render (*chain, input), stored);
}

} // namespace
} // namespace qv
