/*
 * Checks the small project inside a ChainPreview: a background track with an image chain, and
 * above it a main track that takes a copy of a preset's chain. The preview's lite renderer gives
 * no frame until attach() has been called, either with a RenderManager or with null. Tests that
 * change the preset or render call settle() before they look at the outcome.
 */
#include "RendererTestSupport.h"

#include "project/ChainPreset.h"
#include "render/chain/KeptSourcePayload.h"
#include "render/loop/RenderManager.h"
#include "render/mix/ISFMixer.h"
#include "render/renderer/ChainPreview.h"
#include "render/renderer/ISFLiteRenderer.h"
#include "values/BoolValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

class ChainPreviewTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so work still queued finishes
    // while preview exists.
    ~ChainPreviewTest() override { settle(); }

    ChainPreview preview;
};

TEST_F (ChainPreviewTest, HoldsTheBackgroundTrackUnderTheMainTrack)
{
    const auto& tracks = preview.project()->tracks().get();
    ASSERT_EQ (tracks.size(), 2u);
    // List order and stored index must agree: 0 is the track underneath, 1 the one above it.
    EXPECT_EQ (tracks[0], preview.trackBg());
    EXPECT_EQ (tracks[1], preview.trackMain());
    EXPECT_EQ (tracks[0]->trackIndex().get(), 0);
    EXPECT_EQ (tracks[1]->trackIndex().get(), 1);

    EXPECT_TRUE (preview.trackMain()->modules().get().empty());
    EXPECT_EQ (preview.trackMain()->activeModule(), nullptr);
    EXPECT_TRUE (preview.trackMain()->mixer().blackOut().isOn());
    EXPECT_TRUE (preview.trackBg()->mixer().blackOut().isOn());
    EXPECT_EQ (preview.trackBg()->activeModule(), preview.bgChain());
}

TEST_F (ChainPreviewTest, TheBackgroundChainHoldsOneImageOfTheFlowerResource)
{
    EXPECT_EQ (preview.bgChain()->name().get(), "Chain");
    const auto& items = preview.bgChain()->videoEffects().get();
    ASSERT_EQ (items.size(), 1u);
    const auto& renderer = items.front()->renderer().get();
    // Kind and payload are asserted, not just expected, because the line after them dereferences
    // the payload.
    ASSERT_EQ (renderer.kind(), RendererKind::image);
    ASSERT_NE (renderer.keptSourcePayload(), nullptr);
    EXPECT_EQ (renderer.keptSourcePayload()->record().at ("resource_name"), "FlowerImage");
}

TEST_F (ChainPreviewTest, RendersNothingUntilAttached)
{
    // Null means no frame at all, unlike the black frame that an attached preview gives below.
    EXPECT_EQ (onRenderThread ([&] { return preview.renderer()->renderFrame (smallSize()); }), nullptr);
}

TEST_F (ChainPreviewTest, AttachingSubscribesTheRendererOnce)
{
    const auto manager = std::make_shared<RenderManager>();
    preview.attach (manager);
    // Attaching the same manager again must not start a second loop, so the count below stays at
    // 1.
    preview.attach (manager);
    const auto status = manager->status();
    EXPECT_FALSE (status.isStopped);
    EXPECT_EQ (status.loopsStarted, 1u);

    // The lite renderer draws the preview project: the image renders nothing yet, so black.
    preview.renderer()->setSize (smallSize());
    const auto frame = onRenderThread ([&] { return preview.renderer()->renderFrame (smallSize()); });
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (onRenderThread ([&] { return middlePixel (frame); }), eightBit (0, 0, 0));

    // Ends the subscription that attach() made before the test gives up its own reference to the
    // manager; preview lives on until the fixture is destroyed.
    manager->unsubscribe (*preview.renderer());
}

TEST_F (ChainPreviewTest, APresetBecomesTheMainTracksOnlyChainAsACopy)
{
    const ShaderLibrary shaders;
    // The copy goes through the chain's record, which writes the online shaders' files again.
    const auto chain = std::make_shared<Chain> (Chain::EffectList { shaders.item ("Solid"), shaders.item ("Invert"), shaders.item ("BlueStep") });
    const auto preset = std::make_shared<ChainPreset> (chain, true, std::nullopt, false);
    preview.setPreset (preset);
    // The main track is examined only after settle(), once the work set off by the new preset has
    // run.
    settle();

    EXPECT_EQ (preview.preset().get(), preset);
    const auto& chains = preview.trackMain()->modules().get();
    ASSERT_EQ (chains.size(), 1u);
    const auto& copy = chains.front();
    EXPECT_NE (copy, chain);
    EXPECT_NE (copy->id(), chain->id());
    // Asserted because the loop below indexes both lists up to 2. The effects must have new ids
    // too, so the copy shares no identity with the preset at either level.
    ASSERT_EQ (copy->videoEffects().get().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE (copy->videoEffects().get()[i]->id(), chain->videoEffects().get()[i]->id());
    EXPECT_EQ (preview.trackMain()->activeModule(), copy);
    // The preset's own chain is left as it was.
    EXPECT_EQ (chain->videoEffects().get().size(), 3u);
    EXPECT_EQ (preset->chain(), chain);

    // The lite renderer draws the copy over the background: the three shaders in a row.
    preview.attach (nullptr);
    // Without a manager no loop drives the renderer here, so the test sets the size and calls
    // render() itself.
    preview.renderer()->setSize (smallSize());
    // Only the texture left by the third frame is checked; settle() after each frame lets pending
    // work finish before the next.
    for (int frame = 0; frame < 3; ++frame)
    {
        onRenderThread ([&] {
            preview.renderer()->render();
            return 0;
        });
        settle();
    }
    const Pixel middle = onRenderThread ([&] { return middlePixel (preview.renderer()->latestTexture()); });
    // On a scale of 0 to 255 this is red 204, green 153 and blue 119, as 0.4 + 1/15 is about
    // 0.467.
    EXPECT_TRUE (near (middle, eightBit (0.8, 0.6, 0.4 + 1.0 / 15.0), 1)) << describe (middle);
}

TEST_F (ChainPreviewTest, NoPresetLeavesTheMainTrackAsItIs)
{
    // Null is a valid preset: it is stored as it is, and no empty chain is added to the main
    // track.
    preview.setPreset (nullptr);
    EXPECT_EQ (preview.preset().get(), nullptr);
    EXPECT_TRUE (preview.trackMain()->modules().get().empty());
}

} // namespace
} // namespace qv::test
