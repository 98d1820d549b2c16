/*
 * Renders previews of an empty chain and a default effect through the project's preview mixer and
 * checks the resulting pixels, then checks that clearing a preview empties the renderers of the
 * items it reaches. Buffers are made, mixed and read back on the render thread, and the pixel
 * tests skip themselves without a GL context.
 */
#include "ProjectTestSupport.h"
#include "support/RenderQueue.h"
#include "render/mix/MixTestSupport.h"

#include "render/gpu/GPUBuffer.h"
#include "render/mix/ISFMixer.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::onRenderThread;
using test::Pixel;
using test::pixelSize;

// The preview mixer set to add the rendered frame to the input at full strength without black-out,
// so a preview that hands its input on comes out twice as bright once mixed.
class PreviewRenderFixture : public ::testing::Test
{
protected:
    PreviewRenderFixture()
    {
        project.previewMixer().setBlendMode (BlendMode::add);
        // Only noted here: GTEST_SKIP expands to a return with an expression, which a constructor
        // may not contain, so the tests check the flag themselves.
        if (project.renderKit().context() == nullptr)
            skip = true;
    }

    // The cast gives null both for a null result and for a frame that is not a GPUBuffer.
    std::shared_ptr<GPUBuffer> renderMixed (const PreviewedEffect& preview, std::shared_ptr<GPUBuffer> input)
    {
        return onRenderThread ([&] {
            return std::dynamic_pointer_cast<GPUBuffer> (preview.renderMixed (input, nullptr, project, size));
        });
    }

    Project project;
    RenderSize size = pixelSize (8, 8);
    bool skip = false;
};

TEST_F (PreviewRenderFixture, APreviewIsMixedOverItsInputByThePreviewMixer)
{
    if (skip)
        GTEST_SKIP() << "no GL context";

    const Pixel grey { 0.25f, 0.25f, 0.25f, 1.0f };
    const PreviewedEffect previews[] = {
        PreviewedEffect (std::nullopt, std::make_shared<Chain>()),
        PreviewedEffect (std::nullopt, std::make_shared<VideoEffect>()),
    };
    for (const auto& preview : previews)
    {
        auto input = onRenderThread ([&] { return test::solidBuffer (8, 8, grey); });
        auto mixed = renderMixed (preview, input);
        ASSERT_NE (mixed, nullptr);
        EXPECT_NE (mixed, input);
        const auto pixels = onRenderThread ([&] { return test::readBack (*mixed); });
        // Input 0.25 plus the handed-on 0.25 gives 0.5, with alpha staying at 1; the tolerance of
        // 2/255, about 0.008, leaves room for 8-bit rounding.
        EXPECT_TRUE (test::near (pixels[0], Pixel { 0.5f, 0.5f, 0.5f, 1.0f }, 2.0f / 255.0f)) << test::describe (pixels[0]);
    }
}

TEST_F (PreviewRenderFixture, WithoutAnInputTheRenderedFrameComesAloneOrNothing)
{
    if (skip)
        GTEST_SKIP() << "no GL context";

    const PreviewedEffect preview (std::nullopt, std::make_shared<Chain>());
    EXPECT_EQ (renderMixed (preview, nullptr), nullptr);
}

TEST (PreviewedEffect, ClearingReleasesTheItemTheChainOrTheTracksActiveChain)
{
    auto item = test::shaderItem();
    PreviewedEffect (std::nullopt, item).clear();
    EXPECT_EQ (item->renderer().get().kind(), RendererKind::empty);

    auto chainItem = test::shaderItem();
    PreviewedEffect (Uuid::random(), std::make_shared<Chain> (Chain::EffectList { chainItem })).clear();
    EXPECT_EQ (chainItem->renderer().get().kind(), RendererKind::empty);

    auto trackItem = test::shaderItem();
    // The item is reached in two steps here, from the track to its chain and from there to the
    // item.
    auto track = Track::make (trackItem, true);
    PreviewedEffect (track->id(), track).clear();
    EXPECT_EQ (trackItem->renderer().get().kind(), RendererKind::empty);
    test::settle();
}

} // namespace
} // namespace qv
