#include "ChainTestSupport.h"

#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/passes/ISFFeedback.h"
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

constexpr int side = 8;

// Render thread: a buffer of one 8-bit colour.
std::shared_ptr<GPUBuffer> solid (std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < side * side; ++i)
        bytes.insert (bytes.end(), { r, g, b, 255 });
    auto buffer = GPUBufferPool::shared().allocate (side, side, PixelFormat::rgba8);
    buffer->upload (bytes);
    return buffer;
}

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
            input = solid (255, 0, 0);
            stored = solid (0, 0, 255);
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
                                         const Track* track = nullptr, const PreviewedEffect* previewed = nullptr)
    {
        return test::onRenderThread ([&] {
            chain.updateParameterValues (track, project);
            return chain.render (track, project, from, previewed, pixels (side, side));
        });
    }

    // The colour of a frame's first pixel.
    static test::Pixel colourOf (const std::shared_ptr<FrameBuffer>& frame)
    {
        const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
        if (buffer == nullptr)
        {
            ADD_FAILURE() << "no frame";
            return {};
        }
        return test::onRenderThread ([&] { return test::pixelAt (test::readPixels (*buffer), side, 0, 0); });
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

//==============================================================================
TEST_F (ChainRender, WithFeedbackTheItemsStartFromTheStoredFrameButSampleTheChainInput)
{
    const auto track = Track::make (Track::ChainList {}, true);
    test::onRenderThread ([&] { track->feedback().dryWet().applyInputValue (1.0f); return 0; });

    const auto dry = samplerItem();
    dry->mixer().dryWet().setValueFromControl (0.0f);
    const auto passing = chainOf ({ dry });
    passing->setFeedback (true);

    // The first frame leaves the red input in the stage.
    EXPECT_TRUE (test::near (colourOf (render (*passing, input, track.get())), { 255, 0, 0, 255 }));

    // The next frame starts from that red frame, not from the black input, and the stage lets it
    // show through.
    std::shared_ptr<FrameBuffer> black = test::onRenderThread ([] { return std::shared_ptr<FrameBuffer> (solid (0, 0, 0)); });
    EXPECT_TRUE (test::near (colourOf (render (*passing, black, track.get())), { 255, 0, 0, 255 }));

    // An item that samples the chain input gets the black input, whatever it starts from.
    const auto sampling = chainOf ({ samplerItem() });
    sampling->setFeedback (true);
    const auto fresh = Track::make (Track::ChainList {}, true);
    test::onRenderThread ([&] { fresh->feedback().dryWet().applyInputValue (0.0f); return 0; });
    EXPECT_TRUE (test::near (colourOf (render (*sampling, black, fresh.get())), { 0, 0, 0, 255 }));
    test::settle();
}

TEST_F (ChainRender, ThePostFeedbackItemsRunOnlyWithATrackAndFeedbackOn)
{
    const auto track = Track::make (Track::ChainList {}, true);
    const auto chain = chainOf ({});
    chain->setPostFeedback ({ storedFrameItem() });

    EXPECT_EQ (render (*chain, input, track.get()), input) << "feedback off";
    chain->setFeedback (true);
    EXPECT_EQ (render (*chain, input, track.get()), stored);
    EXPECT_EQ (render (*chain, input, nullptr), input) << "no track";
    test::settle();
}

//==============================================================================
TEST_F (ChainRender, APreviewAimedElsewhereLeavesTheOutputAlone)
{
    const auto chain = chainOf ({});
    const PreviewedEffect elsewhere (Uuid::random(), storedFrameItem());
    const PreviewedEffect everywhere (std::nullopt, storedFrameItem());
    EXPECT_EQ (render (*chain, input, nullptr, &elsewhere), input);
    EXPECT_EQ (render (*chain, input, nullptr, &everywhere), input);
}

TEST_F (ChainRender, APreviewAimedHereIsMixedOverTheChainsOutput)
{
    const auto chain = chainOf ({});
    const auto blackTrack = Uuid::random();
    test::onRenderThread ([&] {
        QuorvelaTextureManager::shared().setLastFrame (blackTrack, solid (0, 0, 0));
        return 0;
    });

    // The preview mixer keys out black: a blue preview covers the red output, a black one lets
    // it through.
    const PreviewedEffect blue (chain->id(), storedFrameItem());
    const auto mixed = render (*chain, input, nullptr, &blue);
    EXPECT_NE (mixed, input);
    EXPECT_NE (mixed, stored);
    EXPECT_TRUE (test::near (colourOf (mixed), { 0, 0, 255, 255 }));

    const PreviewedEffect black (chain->id(), samplerItem (blackTrack));
    EXPECT_TRUE (test::near (colourOf (render (*chain, input, nullptr, &black)), { 255, 0, 0, 255 }));

    // A preview that yields nothing drops the chain's frame.
    const PreviewedEffect nothing (chain->id(), std::shared_ptr<VideoEffect> {});
    EXPECT_EQ (render (*chain, input, nullptr, &nothing), nullptr);

    // The id the render side matches follows a change of the chain's id.
    chain->setId (Uuid::random());
    EXPECT_EQ (render (*chain, input, nullptr, &blue), input);

    test::onRenderThread ([&] { QuorvelaTextureManager::shared().remove (blackTrack); return 0; });
}

} // namespace
} // namespace qv
