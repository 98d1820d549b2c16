/*
 * Drives an ISFLiteRenderer frame by frame and checks its pixels, frame size, clock and preview.
 * The fixture owns a project and a renderer, but each test attaches the project itself, so
 * rendering without one can be tested too. Rendering and reads of the GPU frame go through
 * onRenderThread, while tracks are set from the test's own thread. Most expectations rest on two
 * shaders, where Invert over Solid gives a colour that Solid alone cannot.
 */
#include "RendererTestSupport.h"

#include "render/gpu/GPUBufferPool.h"
#include "render/renderer/ISFLiteRenderer.h"
#include "values/GlobalTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qv::test {
namespace {

// In 8-bit steps this is 51, 102, 153, since 0.2 * 255 = 51.
const Pixel solid = eightBit (0.2, 0.4, 0.6);
// One minus each channel of solid: 204, 153, 102. Green and blue swap values with solid, so red
// tells the two apart most clearly.
const Pixel inverted = eightBit (0.8, 0.6, 0.4);

class LiteRendererTest : public ::testing::Test
{
protected:
    LiteRendererTest()
    {
        // Neither the 540 x 540 default nor the shared size, so a frame of 12 x 8 can only come
        // from this call.
        renderer->setSize (smallSize (12, 8));
        renderer->setBeatSource (std::make_shared<SetBeat> (8.0));
    }

    ~LiteRendererTest() override
    {
        // The renderer drops the project on the thread that renders, before the tracks are emptied
        // here, so no frame is using them at that point.
        onRenderThread ([&] {
            renderer->setProject (nullptr);
            return 0;
        });
        project->setTracks ({});
        settle();
    }

    // One frame, as the loop runs it; the latest frame.
    std::shared_ptr<FrameBuffer> renderOnce()
    {
        auto frame = onRenderThread ([&] {
            renderer->render();
            // Ending the pool's frame in the same job makes each call exactly one frame of the
            // shared pool.
            GPUBufferPool::shared().endFrame();
            return renderer->latestTexture();
        });
        settle();
        return frame;
    }

    Pixel renderSettled()
    {
        // Two frames go by unread and the third gives the pixel, because the first frames may come
        // before the scenes are ready.
        for (int i = 0; i < 2; ++i)
            renderOnce();
        return onRenderThread ([&] { return middlePixel (renderOnce()); });
    }

    ShaderLibrary shaders;
    std::shared_ptr<Project> project = Project::make();
    std::shared_ptr<ISFLiteRenderer> renderer = std::make_shared<ISFLiteRenderer>();
};

TEST_F (LiteRendererTest, StartsAt960x540AtOneToOne)
{
    const ISFLiteRenderer fresh;
    const RenderSize expected (RenderSize::Size::p960x540, RenderSize::AspectRatio::r1x1);
    EXPECT_EQ (fresh.size(), expected);
    // At 1:1 the 540 of 960x540 becomes both sides.
    EXPECT_EQ (fresh.size().width, 540.0);
    EXPECT_EQ (fresh.size().height, 540.0);
}

TEST_F (LiteRendererTest, WithoutAProjectNothingIsRendered)
{
    EXPECT_EQ (renderOnce(), nullptr);
}

TEST_F (LiteRendererTest, RendersItsProjectAtItsOwnSizeNotTheSharedOne)
{
    const ScopedSharedRenderSize shared (smallSize (16, 9));
    renderer->setProject (project);
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }), trackOf ({ shaders.item ("Invert") }) });

    EXPECT_EQ (renderSettled(), inverted);
    EXPECT_EQ (onRenderThread ([&] { return sizeOf (renderer->latestTexture()); }), (std::pair { 12, 8 }));
    // Its own clock moved, from its own beat.
    EXPECT_FLOAT_EQ (onRenderThread ([&] { return project->clock().continousTime(); }), 8.0f / 32.0f);
}

TEST_F (LiteRendererTest, ANewSizeChangesTheFrameButNotTheBaseMadeBefore)
{
    renderer->setProject (project);
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    // The base has to exist at 12 x 8 before the size changes, or the last check would prove
    // nothing.
    renderSettled();

    renderer->setSize (smallSize (6, 4));
    EXPECT_EQ (onRenderThread ([&] { return middlePixel (renderOnce()); }), solid);
    onRenderThread ([&] {
        EXPECT_EQ (sizeOf (renderer->latestTexture()), (std::pair { 6, 4 }));
        EXPECT_EQ (sizeOf (renderer->blackTexture()), (std::pair { 12, 8 }));
        return 0;
    });
}

TEST_F (LiteRendererTest, ThePreviewGoesOverEverythingWhateverItTargets)
{
    const auto appState = std::make_shared<TestAppState>();
    renderer->setProject (project);
    renderer->setAppState (appState);
    const auto generator = trackOf ({ shaders.item ("Solid") });
    project->setTracks ({ generator });
    previewAtFullStrength (*project);

    // Aimed at a track of the main project, which this one does not hold.
    appState->setPreviewed (std::make_shared<PreviewedEffect> (Uuid::random(), PreviewedEffect::Wrapper { shaders.item ("Invert") }));
    EXPECT_EQ (renderSettled(), inverted);

    // Aimed at its own track: the tracks here draw no preview, so it is still drawn once.
    appState->setPreviewed (std::make_shared<PreviewedEffect> (generator->id(), PreviewedEffect::Wrapper { shaders.item ("Invert") }));
    // Drawn twice, the inversion would cancel out and the result would be solid.
    EXPECT_EQ (renderSettled(), inverted);
}

TEST_F (LiteRendererTest, WithoutAnAppStateNoPreviewIsDrawn)
{
    renderer->setProject (project);
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    EXPECT_EQ (renderSettled(), solid);
}

} // namespace
} // namespace qv::test
