#include "RendererTestSupport.h"

#include "render/chain/TextureRenderer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/loop/RenderManager.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/renderer/FrameOutput.h"
#include "render/renderer/ISFRenderer.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"
#include "values/GlobalTime.h"
#include "values/TextureValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace qv::test {
namespace {

// The colours of the shaders: Solid gives a, Invert turns a into b.
const Pixel solid = eightBit (0.2, 0.4, 0.6);
const Pixel inverted = eightBit (0.8, 0.6, 0.4);
const Pixel black = eightBit (0.0, 0.0, 0.0);

// A project rendered frame by frame through the main renderer, as the render loop runs it.
class MainRendererTest : public ::testing::Test
{
protected:
    MainRendererTest()
    {
        renderer->setBeatSource (beat);
        renderer->attach (project, appState);
    }

    ~MainRendererTest() override
    {
        // The project's scenes and frames go on the render queue, where the context is.
        onRenderThread ([&] {
            renderer->attach (nullptr, nullptr);
            return 0;
        });
        project->setTracks ({});
        settle();
    }

    // One tick: the frame, the end of the pool's frame, then what the frame asked of the main
    // thread. The middle pixel of the latest frame.
    Pixel renderOnce()
    {
        const Pixel middle = onRenderThread ([&] {
            renderer->render();
            GPUBufferPool::shared().endFrame();
            return renderer->latestTexture() != nullptr ? middlePixel (renderer->latestTexture()) : Pixel { -1, -1, -1, -1 };
        });
        settle();
        return middle;
    }

    // Renders frames until the scenes are loaded and their parameters built; the last frame's pixel.
    Pixel renderSettled (int frames = 3)
    {
        Pixel last {};
        for (int i = 0; i < frames; ++i)
            last = renderOnce();
        return last;
    }

    ScopedSharedRenderSize frameSize { smallSize() };
    ShaderLibrary shaders;
    std::shared_ptr<Project> project = Project::make();
    std::shared_ptr<TestAppState> appState = std::make_shared<TestAppState>();
    std::shared_ptr<SetBeat> beat = std::make_shared<SetBeat>();
    std::shared_ptr<ISFRenderer> renderer = std::make_shared<ISFRenderer>();
};

TEST_F (MainRendererTest, AProjectWithoutTracksIsBlackOverBlack)
{
    EXPECT_EQ (renderOnce(), black);
}

TEST_F (MainRendererTest, WithoutAProjectThereIsNoFrame)
{
    renderer->attach (nullptr, appState);
    onRenderThread ([&] {
        renderer->render();
        EXPECT_EQ (renderer->latestTexture(), nullptr);
        return 0;
    });
}

// The proof of composition: a generator, an effect over it and a chain that feeds its own last
// frame back, each a track over the ones before.
TEST_F (MainRendererTest, ThreeTracksComposeFrameAfterFrame)
{
    const auto generator = trackOf ({ shaders.item ("Solid") });
    const auto effect = trackOf ({ shaders.item ("Invert") });
    const auto feedback = trackOf ({ shaders.item ("BlueStep") });
    feedback->modules().get().front()->setFeedback (true);
    // The amount of 1 keeps the whole trail, so the fed-back frame only ever grows bluer.
    feedback->feedback().dryWet().setValueFromControl (1.0f);
    project->setTracks ({ generator, effect, feedback });

    // Each frame starts the blue step from the previous frame's result; the chain's own input,
    // the inverted colour, is the floor under it.
    for (int frame = 1; frame <= 5; ++frame)
    {
        const Pixel expected { inverted.red, inverted.green, inverted.blue + 17 * frame, 255 };
        EXPECT_TRUE (near (renderOnce(), expected, 1)) << "frame " << frame;
    }
}

TEST_F (MainRendererTest, AClosedFaderTakesTheTrackOutOfTheMix)
{
    const auto effect = trackOf ({ shaders.item ("Invert") });
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }), effect });
    EXPECT_EQ (renderSettled(), inverted);

    effect->fader().setValueFromControl (0.0f);
    EXPECT_EQ (renderOnce(), solid);

    effect->fader().setValueFromControl (1.0f);
    EXPECT_EQ (renderOnce(), inverted);
}

// How the effect's own mixer lays the inverted frame over the generator's.
struct MixCase
{
    const char* name;
    BlendMode mode;
    bool blackOut;
    float dryWet;
    Pixel expected;
};

class EffectMixTest : public MainRendererTest, public ::testing::WithParamInterface<MixCase>
{
};

TEST_P (EffectMixTest, BlendModeAndDryWetShapeTheComposite)
{
    const auto& mix = GetParam();
    const auto invert = shaders.item ("Invert");
    invert->mixer().setBlendMode (mix.mode);
    invert->mixer().blackOut().setIsOn (mix.blackOut);
    invert->mixer().dryWet().setValueFromControl (mix.dryWet);
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }), trackOf ({ invert }) });

    EXPECT_TRUE (near (renderSettled(), mix.expected, 1)) << mix.name;
}

INSTANTIATE_TEST_SUITE_P (Mixes, EffectMixTest, ::testing::Values (
    // Black-out at full dry/wet: the effect's frame as it is.
    MixCase { "maxBlackOut", BlendMode::max, true, 1.0f, inverted },
    MixCase { "max", BlendMode::max, false, 1.0f, eightBit (0.8, 0.6, 0.6) },
    MixCase { "diff", BlendMode::diff, false, 1.0f, eightBit (0.6, 0.2, 0.2) },
    MixCase { "mixHalf", BlendMode::mix, false, 0.5f, eightBit (0.5, 0.5, 0.5) },
    MixCase { "mixQuarter", BlendMode::mix, false, 0.25f, eightBit (0.35, 0.45, 0.55) }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (MainRendererTest, ATextureSamplerReadsAnotherTracksLastFrame)
{
    const auto generator = trackOf ({ shaders.item ("Solid") });
    const auto sampler = std::make_shared<TextureRenderer> (std::make_shared<TextureValue> (generator->id()));
    project->setTracks ({ generator, trackOf ({ shaders.item ("Invert") }),
                          trackOf ({ std::make_shared<VideoEffect> (ISFRenderWrapper::textureSampler (sampler)) }) });

    // The sampler shows the generator's frame, not the inverted composite it is drawn over.
    EXPECT_EQ (renderSettled(), solid);
}

TEST_F (MainRendererTest, APreviewWithoutTargetGoesOverTheWholeComposite)
{
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    previewAtFullStrength (*project);
    appState->setPreviewed (std::make_shared<PreviewedEffect> (std::nullopt, PreviewedEffect::Wrapper { shaders.item ("Invert") }));
    EXPECT_EQ (renderSettled(), inverted);
}

TEST_F (MainRendererTest, APreviewAimedAtATrackIsDrawnThereOnly)
{
    const auto generator = trackOf ({ shaders.item ("Solid") });
    project->setTracks ({ generator });
    previewAtFullStrength (*project);
    appState->setPreviewed (std::make_shared<PreviewedEffect> (generator->id(), PreviewedEffect::Wrapper { shaders.item ("Invert") }));

    // Drawn a second time over the whole output, the inversion would undo itself.
    EXPECT_EQ (renderSettled(), inverted);
}

// Keeps the middle pixel of every composite handed to it, while it wants frames.
class RecordingOutput final : public FrameOutput
{
public:
    void publishFrame (std::shared_ptr<GPUBuffer> frame) override
    {
        frames.push_back (pixelAt (readPixels (*frame), frame->width(), frame->width() / 2, frame->height() / 2));
    }

    bool wantsFrame() override { return wanting; }

    std::vector<Pixel> frames;
    bool wanting = true;
};

TEST_F (MainRendererTest, TheFrameOutputGetsTheCompositeBeforeTheMasterFader)
{
    const auto output = std::make_shared<RecordingOutput>();
    renderer->setFrameOutput (output);
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    project->mixer().dryWet().setValueFromControl (0.0f);

    // The master fader at 0 leaves the black base on screen; the output still sees the tracks.
    EXPECT_EQ (renderSettled(), black);
    ASSERT_FALSE (output->frames.empty());
    EXPECT_EQ (output->frames.back(), solid);
}

TEST_F (MainRendererTest, WithoutAFrameOutputNoBufferIsTakenForIt)
{
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    renderSettled();

    // Buffers taken from the pool in one steady frame, with the output and without it.
    auto buffersPerFrame = [&] {
        const auto before = GPUBufferPool::shared().counters();
        renderOnce();
        const auto after = GPUBufferPool::shared().counters();
        return (after.texturesCreated + after.reuses) - (before.texturesCreated + before.reuses);
    };
    const auto without = buffersPerFrame();
    renderer->setFrameOutput (std::make_shared<RecordingOutput>());
    renderOnce();
    EXPECT_EQ (buffersPerFrame(), without + 1);
    renderer->setFrameOutput (nullptr);
    EXPECT_EQ (buffersPerFrame(), without);

    // An output that wants no frame costs no copy and is handed nothing.
    const auto idle = std::make_shared<RecordingOutput>();
    idle->wanting = false;
    renderer->setFrameOutput (idle);
    renderOnce();
    EXPECT_EQ (buffersPerFrame(), without);
    EXPECT_TRUE (idle->frames.empty());
}

TEST_F (MainRendererTest, TheBlackBaseKeepsItsSizeWhenTheRenderSizeChanges)
{
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    renderSettled();

    setSharedRenderSize (smallSize (8, 6));
    EXPECT_EQ (renderOnce(), solid);
    onRenderThread ([&] {
        EXPECT_EQ (sizeOf (renderer->blackTexture()), (std::pair { 16, 9 }));
        EXPECT_EQ (sizeOf (renderer->latestTexture()), (std::pair { 8, 6 }));
        return 0;
    });
}

TEST_F (MainRendererTest, TheBeatSourceDrivesTheProjectClock)
{
    beat->set (64.0);
    renderOnce();
    // The continuous clock counts beats / 32.
    EXPECT_FLOAT_EQ (onRenderThread ([&] { return project->clock().continousTime(); }), 2.0f);
}

TEST_F (MainRendererTest, WithoutABeatSourceTheClockStillRuns)
{
    renderer->setBeatSource (nullptr);
    renderOnce();
    const float first = onRenderThread ([&] { return project->clock().continousTime(); });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    renderOnce();
    EXPECT_GT (onRenderThread ([&] { return project->clock().continousTime(); }), first);
}

TEST_F (MainRendererTest, StartSubscribesToTheLoopAndStopLetsGo)
{
    const auto manager = std::make_shared<RenderManager>();
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    renderer->start (project, appState, manager);
    EXPECT_FALSE (manager->isStopped());

    // The loop renders frames on its own.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (onRenderThread ([&] { return renderer->latestTexture() == nullptr; }) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_TRUE (onRenderThread ([&] { return renderer->latestTexture() != nullptr; }));

    renderer->stop();
    EXPECT_TRUE (manager->isStopped());
    // The project is let go: a frame now gives nothing.
    onRenderThread ([&] {
        renderer->render();
        EXPECT_EQ (renderer->latestTexture(), nullptr);
        return 0;
    });
}

// Within a tick the analyser runs before the renderer, so a frame renders with the levels of the
// audio that arrived before it: at the analyser's first tick no frame has been rendered yet.
TEST_F (MainRendererTest, TheAnalyserTicksBeforeTheRendererWithinAFrame)
{
    struct Analyser final : RenderSubscriber
    {
        ISFRenderer* renderer = nullptr;
        Uuid identity = Uuid::random();
        int ticks = 0;
        bool frameBeforeFirstTick = false;
        Uuid id() const override { return identity; }
        void render() override
        {
            if (ticks++ == 0)
                frameBeforeFirstTick = renderer->latestTexture() != nullptr;
        }
    };
    const auto analyser = std::make_shared<Analyser>();
    analyser->renderer = renderer.get();
    const auto manager = std::make_shared<RenderManager>();
    project->setTracks ({ trackOf ({ shaders.item ("Solid") }) });
    renderer->start (project, appState, manager, analyser);

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (onRenderThread ([&] { return renderer->latestTexture() == nullptr || analyser->ticks < 2; })
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_GE (onRenderThread ([&] { return analyser->ticks; }), 2);
    EXPECT_FALSE (onRenderThread ([&] { return analyser->frameBeforeFirstTick; }));
    renderer->stop();
    EXPECT_TRUE (manager->isStopped());
}

TEST_F (MainRendererTest, StopAfterTheManagerIsGoneChangesNothing)
{
    {
        const auto manager = std::make_shared<RenderManager>();
        renderer->start (project, appState, manager);
        manager->unsubscribe (*renderer);
    }
    renderer->stop();
    // Still holding the project: frames go on when driven.
    EXPECT_EQ (renderOnce(), black);
}

} // namespace
} // namespace qv::test
