/*
 * Checks the controller that creates the audio unit and builds the model for its view. Creating
 * the unit leaves the model to a step on the main queue, so tests pump the queue before they use
 * the model. Parameter changes and rendered audio both wait until deliverHostChanges: parameter
 * values then need another pump to reach the wrappers, while audio goes to the linked receiver
 * during the call itself.
 */
#include "platform/coding/Json.h"
#include "plugin/AudioUnitViewController.h"
#include "plugin/HostState.h"

#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

// Keeps one size per call, which shows whether blocks arrive singly or joined together.
struct RecordingAnalyser : HostAudioReceiver
{
    std::vector<std::size_t> byteCounts;
    float lastSampleRate = 0.0f;

    void receiveHostAudio (std::span<const std::byte> samples, float sampleRate) override
    {
        byteCounts.push_back (samples.size());
        lastSampleRate = sampleRate;
    }
};

class ViewControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = std::make_shared<AudioUnitViewController> (queue);
        unit = controller->createAudioUnit (Quorvela_AuV3AudioUnit::ownDescription);
        unit->setMaximumFramesToRender (512);
        // An empty result means success. The queue is deliberately not pumped here, so each test
        // starts with the model still unbuilt.
        ASSERT_FALSE (unit->allocateRenderResources().has_value());
    }

    // One render cycle of 512 frames through the unit's render block.
    void renderOneCycle()
    {
        testing::StereoBuffer signal (512, true);
        // Stands in for the host's input: the unit calls it during the cycle to fetch samples. It
        // refers to signal by reference, so it may only be used while this function runs.
        auto pull = [&] (AudioUnitRenderActionFlags&, const AudioTimeStamp&, AUAudioFrameCount frames, std::int64_t,
                         AudioBufferList& into) -> OSStatus
        {
            for (std::uint32_t channel = 0; channel < into.numberBuffers; ++channel)
                std::memcpy (into.buffers[channel].data, signal.channels[channel].data(), frames * sizeof (float));
            return AudioUnitStatus::noErr;
        };
        const AURenderPullInputBlock pullBlock (pull);
        testing::StereoBuffer output (512);
        auto list = output.list (512);
        AudioUnitRenderActionFlags flags = 0;
        // A failed assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_EQ (unit->internalRenderBlock() (flags, {}, 512, 0, list, nullptr, &pullBlock), AudioUnitStatus::noErr);
    }

    // Declared before the controller and the unit, so it outlives both when the fixture is
    // destroyed.
    MainQueue queue;
    std::shared_ptr<AudioUnitViewController> controller;
    std::shared_ptr<Quorvela_AuV3AudioUnit> unit;
};

TEST_F (ViewControllerFixture, TheModelIsBuiltOnTheMainQueue)
{
    EXPECT_EQ (controller->audioUnitModel(), nullptr);
    queue.pump();
    ASSERT_NE (controller->audioUnitModel(), nullptr);
    EXPECT_EQ (controller->hostedModel().get(), controller->audioUnitModel());
}

TEST_F (ViewControllerFixture, AViewLoadedBeforeTheMainQueueStepIsBuiltTwiceAndOnlyTheSecondStays)
{
    std::vector<std::shared_ptr<AudioUnitModel>> builds;
    // Subscribing first catches both builds. Holding them by shared pointer keeps the first model
    // alive, so the second can't reuse its address and the comparison of the two means something.
    auto subscription = controller->hostedModel().subscribe ([&] (const auto& model) { builds.push_back (model); });

    controller->viewDidLoad();
    queue.pump();

    ASSERT_EQ (builds.size(), 2u);
    EXPECT_NE (builds[0], builds[1]);
    EXPECT_EQ (controller->hostedModel().get(), builds[1]);
    EXPECT_EQ (controller->audioUnitModel(), builds[1]);
}

TEST_F (ViewControllerFixture, ARestoredStateIsShownByTheWrappers)
{
    queue.pump();
    // Index 2 is fader_3, which is also at address 2, as the gap in the addresses comes after it.
    const auto fader3 = controller->audioUnitModel()->faderParameters()[2];
    ASSERT_EQ (fader3->value(), 100.0f);

    // Starting from a saved state and changing one entry keeps the text complete, and the other
    // parameters get back the values they had.
    auto state = parseJson (saveHostState (*unit));
    state["parameters"]["fader_3"] = 40;
    restoreHostState (*unit, state.dump());
    queue.pump();

    EXPECT_EQ (fader3->value(), 40.0f);
    EXPECT_EQ (unit->kernel().getParameter (2), 40.0f);
}

TEST_F (ViewControllerFixture, HostAudioReachesTheAnalyserOnlyOnceItIsLinked)
{
    auto analyser = std::make_shared<RecordingAnalyser>();

    renderOneCycle();
    controller->deliverHostChanges();
    queue.pump();
    // The first cycle ran before the model existed; this one runs with a model but no receiver.
    // Each is delivered and lost, so neither may turn up after the link is made.
    renderOneCycle();
    controller->deliverHostChanges();
    EXPECT_TRUE (analyser->byteCounts.empty()) << "before the model and before the link: dropped";

    controller->audioUnitModel()->setDspProcessor (analyser);
    renderOneCycle();
    renderOneCycle();
    controller->deliverHostChanges();
    // Two cycles give two separate blocks of 512 * 4 = 2048 bytes, the size of one channel; two
    // channels would take 4096.
    EXPECT_EQ (analyser->byteCounts, (std::vector<std::size_t> { 2048, 2048 }));
    EXPECT_EQ (analyser->lastSampleRate, 44100.0f);
}

TEST_F (ViewControllerFixture, HostParameterChangesAreDeliveredToTheModel)
{
    queue.pump();
    const auto master = controller->audioUnitModel()->globalParameter ("master");
    unit->parameterTree()->parameterWithIdentifier ("master")->hostSetValue (12.0f);
    // Delivery has to come before the pump: it passes the stored 12 on, and the pump then brings
    // it to the wrapper.
    controller->deliverHostChanges();
    queue.pump();
    EXPECT_EQ (master->value(), 12.0f);
}

TEST (ViewController, ARefusedDescriptionGoesBackAsTheErrorAndLeavesNoUnit)
{
    MainQueue queue;
    auto controller = std::make_shared<AudioUnitViewController> (queue);
    auto description = Quorvela_AuV3AudioUnit::ownDescription;
    // Only the type differs from the description the unit accepts, so the type alone causes the
    // refusal.
    description.componentType = fourCharCode ("aumu");
    try
    {
        controller->createAudioUnit (description);
        FAIL() << "the unit should refuse the description";
    }
    catch (const AUError& error)
    {
        EXPECT_EQ (error.code, AudioUnitStatus::failedInitialization);
    }
    EXPECT_EQ (controller->audioUnit(), nullptr);
    // The pump finds nothing to run, so the refusal came before the model's build was queued.
    EXPECT_EQ (queue.pump(), 0) << "no model is built";
}

} // namespace
} // namespace qv
