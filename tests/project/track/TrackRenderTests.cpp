/*
 * Draws real frames through a track and checks what comes out, what is stored as the track's last
 * frame, and which parts are running. The fixture builds tracks over a shader of known grey, and
 * frameAt runs each frame in the renderer's order: parameter values first, then the render. Many
 * checks compare buffer pointers, not pixels: getting the input pointer back means that the track
 * passed the composite on without drawing over it. State that belongs to the renderer is read
 * through onRenderQueue, and settle() lets queued work finish between steps.
 */
#include "TrackTestSupport.h"
#include "WrapperTestSupport.h"

#include "project/ChainPreset.h"
#include "project/PreviewedEffect.h"
#include "project/Project.h"
#include "render/chain/VideoEffect.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/mix/ISFMixer.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"
#include "values/QuorvelaTextureManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {

namespace {

constexpr Pixel red { 1, 0, 0, 1 };
// The grey that an item from greyItem draws in these tests while its level is left alone.
constexpr Pixel quarterGrey { 0.25f, 0.25f, 0.25f, 1 };

// Every frame here is small: the system size is the smallest preset, 80 x 45 at 16:9.
class TrackRender : public ::testing::Test
{
protected:
    // The shared render size outlives a single test, so the destructor puts back what was there
    // before. The old size is read by a member initialiser, which runs before this body overwrites
    // it.
    TrackRender() { setSharedRenderSize (systemSize); }
    ~TrackRender() override { setSharedRenderSize (previousSystemSize); }

    // An item over the test shader that paints the whole frame grey at its level.
    std::shared_ptr<VideoEffect> greyItem()
    {
        return std::make_shared<VideoEffect> (ISFRenderWrapper::isf (folder.wrapperOver ("Level")));
    }

    // A track over one chain of the items whose mixer shows its own frame alone while open.
    std::shared_ptr<Track> trackOver (Chain::EffectList items)
    {
        return settledTrack ({ std::make_shared<Chain> (std::move (items)) }, true);
    }

    // A track over an empty chain whose mixer stays at exactly full, without following the fader:
    // it hands on the very frame it draws.
    std::shared_ptr<Track> unmixedTrack()
    {
        auto track = trackOver ({});
        // Without a map the amount no longer follows the fader, so it stays where it is when the
        // mixer is made. The settle that follows lets the change arrive before a frame is drawn.
        track->mixer().dryWet().setMap (std::nullopt);
        settle();
        return track;
    }

    // One frame as the renderer runs it: the values first, then the render.
    std::shared_ptr<FrameBuffer> frame (Track& track, const std::shared_ptr<FrameBuffer>& input,
                                        const PreviewedEffect* previewed = nullptr)
    {
        return frameAt (track, input, systemSize, previewed);
    }

    // Updating and rendering share one job on the render thread, so nothing else can run there
    // between them. If the update were left out, a fader or knob changed just before the call
    // would not yet count in this frame.
    std::shared_ptr<FrameBuffer> frameAt (Track& track, const std::shared_ptr<FrameBuffer>& input, const RenderSize& size,
                                          const PreviewedEffect* previewed = nullptr)
    {
        auto result = onRenderThread ([&]
        {
            track.updateParameterValues (*project);
            return track.render (*project, input, previewed, size);
        });
        settle(); // a scene's parameters are built on the main thread after its first load
        return result;
    }

    // The default 80 x 45 equals the system size, so such a frame can serve as the track's base
    // without being redrawn. Other sizes are for testing the redraw.
    std::shared_ptr<FrameBuffer> solid (Pixel colour, int width = 80, int height = 45)
    {
        return onRenderThread ([&] { return std::shared_ptr<FrameBuffer> (solidBuffer (width, height, colour)); });
    }

    // Gives null when no frame is held for the track's id, which is how the tests tell that a
    // track has stored nothing.
    static std::shared_ptr<FrameBuffer> stored (const Track& track)
    {
        return onRenderQueue ([&] { return QuorvelaTextureManager::shared().lastFrame (track.id()); });
    }

    static bool running (const Track& track)
    {
        return onRenderQueue ([&] { return track.isRunning(); });
    }

    // Reads the pixel at the middle row and column. For 80 x 45 that is row 22, column 40, so the
    // index is 22 * 80 + 40 = 1800.
    static Pixel centrePixel (const std::shared_ptr<FrameBuffer>& frame)
    {
        const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
        if (buffer == nullptr)
        {
            // A helper that returns a value can't use the ASSERT macros, so it records a failure
            // and returns a zero pixel. The test goes on from there.
            ADD_FAILURE() << "no frame";
            return {};
        }
        return onRenderThread ([&]
        {
            const auto pixels = readBack (*buffer);
            return pixels[static_cast<std::size_t> ((buffer->height() / 2) * buffer->width() + buffer->width() / 2)];
        });
    }

    // A missing frame gives 0 x 0, so a size comparison fails with a readable message where a null
    // pointer would crash.
    static std::pair<int, int> pixelSizeOf (const std::shared_ptr<FrameBuffer>& frame)
    {
        const auto buffer = std::dynamic_pointer_cast<GPUBuffer> (frame);
        return buffer == nullptr ? std::pair { 0, 0 } : std::pair { buffer->width(), buffer->height() };
    }

    static void setFader (Track& track, float value) { track.fader().setValueFromControl (value); }

    // Has to remain a member initialiser: reading it in the constructor body after the shared size
    // was set would save the test's own size, and the destructor would restore that.
    const RenderSize previousSystemSize = sharedRenderSize();
    const RenderSize systemSize { RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9 };
    TestShaderFolder folder;
    std::shared_ptr<Project> project = std::make_shared<Project>();
};

} // namespace

// With no chain to draw, the very input buffer comes back, nothing is stored and the track doesn't
// count as running.
TEST_F (TrackRender, ATrackWithoutAnActiveChainIsTransparent)
{
    const auto track = settledTrack ({});
    const auto input = solid (red);
    EXPECT_EQ (frame (*track, input), input);
    EXPECT_EQ (stored (*track), nullptr);
    EXPECT_FALSE (running (*track));
}

// The mixer is made with blackOut on, so the red input must not show through. The same grey is
// expected in the mixed result and in the stored frame.
TEST_F (TrackRender, AnOpenTrackDrawsItsChainStoresItAndMixesIt)
{
    const auto track = trackOver ({ greyItem() });
    const auto result = frame (*track, solid (red));
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (near (centrePixel (result), quarterGrey)) << describe (centrePixel (result));
    EXPECT_TRUE (running (*track));
    EXPECT_TRUE (track->activeModule()->isRunning());
    ASSERT_NE (stored (*track), nullptr);
    EXPECT_TRUE (near (centrePixel (stored (*track)), quarterGrey));
}

TEST_F (TrackRender, AClosedFaderSkipsTheTrackAndPausesItsChainOnce)
{
    const auto track = trackOver ({ greyItem() });
    const auto chain = track->activeModule();
    const auto input = solid (red);
    frame (*track, input);
    // Holding this pointer keeps the buffer alive, so a later frame can't be given the same
    // address, and the unequal check at the end really means that a new frame was stored.
    const auto lastStored = stored (*track);

    setFader (*track, 0.0f);
    EXPECT_EQ (frame (*track, input), input);
    EXPECT_FALSE (running (*track));
    EXPECT_FALSE (chain->isRunning());
    EXPECT_EQ (stored (*track), lastStored) << "a skipped track stores nothing";

    // The pause comes once per closing, not in every closed frame.
    chain->setRunning (true);
    EXPECT_EQ (frame (*track, input), input);
    EXPECT_TRUE (chain->isRunning());
    // Pauses the chain by hand again, so that finding it running after the fader opens can only
    // come from the reopening.
    chain->setRunning (false);

    // Only a fader at exactly zero skips the track. There is no threshold above it, so 0.001
    // already renders and stores a frame.
    setFader (*track, 0.001f);
    const auto reopened = frame (*track, input);
    EXPECT_NE (reopened, input) << "a barely open fader renders";
    EXPECT_TRUE (running (*track));
    EXPECT_TRUE (chain->isRunning()) << "reopening resumes the chain in the same frame";
    EXPECT_NE (stored (*track), lastStored);
}

// The counterpart of a plain closed fader: the composite still passes through untouched, but the
// chain keeps drawing, so the stored frame is grey while the returned one is the red input.
TEST_F (TrackRender, BackgroundRenderStoresTheOutputButPassesTheComposite)
{
    const auto track = trackOver ({ greyItem() });
    track->setBackgroundRender (true);
    setFader (*track, 0.0f);
    const auto input = solid (red);

    EXPECT_EQ (frame (*track, input), input);
    EXPECT_TRUE (running (*track));
    EXPECT_TRUE (track->activeModule()->isRunning());
    ASSERT_NE (stored (*track), nullptr);
    EXPECT_TRUE (near (centrePixel (stored (*track)), quarterGrey)) << describe (centrePixel (stored (*track)));
}

TEST_F (TrackRender, ACompositeOfAnotherSizeIsRedrawnAtTheSystemSize)
{
    // A chain without items hands its input on, and a mixer at exactly full hands that on, so the
    // track's output is its base frame.
    const auto track = unmixedTrack();
    const auto sameSize = solid (red);
    EXPECT_EQ (frame (*track, sameSize), sameSize) << "a composite of the track's size is used as it is";

    // At 40 x 20 the composite doesn't fit the system size, so a new 80 x 45 buffer has to carry
    // its red.
    const auto other = frame (*track, solid (red, 40, 20));
    EXPECT_EQ (pixelSizeOf (other), (std::pair { 80, 45 }));
    EXPECT_TRUE (near (centrePixel (other), red)) << describe (centrePixel (other));

    const auto none = frame (*track, nullptr);
    EXPECT_EQ (pixelSizeOf (none), (std::pair { 80, 45 })) << "no composite becomes an empty frame";
}

// The height comes from the preset and the width from the ratio: 180 high gives 320 wide at 16:9,
// 240 at 4:3 and 180 at 1:1. No frame is drawn, so the track needs no chain.
TEST_F (TrackRender, TheOverrideSizeFollowsTheSystemRatioUnlessItKeepsItsOwn)
{
    const auto track = settledTrack ({});
    track->setOverrideRenderSize (RenderSize (RenderSize::Size::p320x180, RenderSize::AspectRatio::r1x1));
    const RenderSize wide (RenderSize::Size::p1280x720, RenderSize::AspectRatio::r16x9);
    const RenderSize classic (RenderSize::Size::p1280x720, RenderSize::AspectRatio::r4x3);

    // In order: the cached size follows the system's ratio from one case to the next.
    const struct { const char* what; bool override, keepAspect; RenderSize system; RenderSize::PixelSize expected; } cases[] = {
        { "no override", false, false, wide, { 1280, 720 } },
        { "keeping its own ratio", true, true, wide, { 180, 180 } },
        { "override at 16:9", true, false, wide, { 320, 180 } },
        { "after the system turned 4:3", true, false, classic, { 240, 180 } },
        { "keeping the ratio it followed last", true, true, wide, { 240, 180 } },
    };
    // The cases depend on one another. The first leaves the cached ratio at 1:1, which the second
    // shows. The fourth turns it to 4:3, and the fifth still gives 240 x 180 although the system
    // is back at 16:9, because keeping the ratio means keeping the cached one.
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        track->setOverrideRendering (each.override);
        track->setOverrideAspectRatio (each.keepAspect);
        const auto size = onRenderQueue ([&] { return track->computeOverrideSize (each.system); });
        EXPECT_EQ ((RenderSize::PixelSize { size.width, size.height }), each.expected);
    }
}

TEST_F (TrackRender, AnOverridingTrackDrawsAtItsOwnSize)
{
    const auto track = trackOver ({ greyItem() });
    track->setOverrideRendering (true);
    track->setOverrideRenderSize (RenderSize (RenderSize::Size::p160x90, RenderSize::AspectRatio::r1x1));
    settle();

    const auto result = frame (*track, solid (red));
    // The width is 90 * 16 / 9 = 160. Had the size kept its own 1:1 ratio, the frame would be 90 x
    // 90.
    EXPECT_EQ (pixelSizeOf (result), (std::pair { 160, 90 })) << "the preset at the system's 16:9";
}

// A switch decides whether an effect draws and whether its amount moves. A new isfBuffer after the
// frame shows that the effect drew, and an amount at the knob's 0.75 shows that its values were
// advanced.
TEST_F (TrackRender, EffectSwitchesGateTheirEffectsAndTheirAmounts)
{
    // Both effects' amounts follow the first knob, so an advanced amount shows.
    const auto pre = greyItem();
    const auto post = greyItem();
    for (const auto& effect : { pre, post })
        effect->mixer().dryWet().setMap (ParameterSourceData (ParameterSource::mod1, 0));
    const auto track = trackOver ({});
    track->setLockedPreEffects ({ pre });
    track->setLockedEffects ({ post });
    track->mod1().setValueFromControl (0.75f);

    // Remember whether each switch has been on in an earlier case. An amount that has reached the
    // knob stays there once its switch is off, so in the last case the pre effect draws nothing
    // but is still at 0.75.
    bool preWasOn = false;
    bool postWasOn = false;
    const struct { const char* what; bool preOn, postOn; } cases[] = {
        { "both off", false, false },
        { "pre effects on", true, false },
        { "post effects on", false, true },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        track->isPreFXEnabled().setIsOn (each.preOn);
        track->isPostFXEnabled().setIsOn (each.postOn);
        settle();

        // Taken before the frame, so that a changed pointer can only come from this case's
        // drawing.
        const auto beforePre = pre->isfBuffer();
        const auto beforePost = post->isfBuffer();
        frame (*track, solid (red));

        EXPECT_EQ (pre->isfBuffer() != beforePre, each.preOn);
        EXPECT_EQ (post->isfBuffer() != beforePost, each.postOn);
        // Each amount reaches the knob's value in the first frame its switch is on, not before.
        const auto atKnob = [] (const VideoEffect& effect)
        {
            return std::fabs (effect.mixer().dryWet().renderedValue() - 0.75f) < 1.0e-5f;
        };
        EXPECT_EQ (atKnob (*pre), each.preOn || preWasOn);
        EXPECT_EQ (atKnob (*post), each.postOn || postWasOn);
        preWasOn = preWasOn || each.preOn;
        postWasOn = postWasOn || each.postOn;
    }
}

// A preview carries the id of the track it is meant for. One with a random id must leave the
// output as the very input buffer, while one with this track's id must give a new buffer whose
// centre is no longer plain red.
TEST_F (TrackRender, APreviewAimedAtTheTrackIsLaidOverItsOutput)
{
    const auto track = unmixedTrack();
    const auto input = solid (red);

    const PreviewedEffect elsewhere (Uuid::random(), greyItem());
    EXPECT_EQ (frame (*track, input, &elsewhere), input) << "a preview of another track is left to it";

    const PreviewedEffect here (track->id(), greyItem());
    const auto result = frame (*track, input, &here);
    ASSERT_NE (result, nullptr);
    EXPECT_NE (result, input);
    EXPECT_FALSE (near (centrePixel (result), red)) << "the preview's frame shows through the preview mixer";
}

// The running state is checked straight after the preset is applied, with no frame or settle in
// between: a track that is already running has to start the new chain itself and not wait for its
// next frame.
TEST_F (TrackRender, APresetAppliedToARenderingTrackRunsAtOnce)
{
    const auto track = trackOver ({ greyItem() });
    frame (*track, solid (red));
    ASSERT_TRUE (running (*track));

    ChainPreset preset (std::make_shared<Chain> (Chain::EffectList { greyItem() }), false, std::nullopt, false);
    track->applyChainPreset (preset);

    const auto copy = track->activeModule();
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy, track->modules().get()[0]);
    EXPECT_TRUE (copy->isRunning());
    EXPECT_TRUE (near (centrePixel (frame (*track, solid (red))), quarterGrey));
}

} // namespace qv::test
