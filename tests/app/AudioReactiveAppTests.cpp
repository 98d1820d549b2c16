// The host's audio through the running plug-in: blocks played into the processor reach the
// analyser through the audio tap, and a track's value mapped to an audio band follows them on
// the render loop's next ticks.
#include "audio/DSPProcessor.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "project/Track.h"
#include "render/loop/RenderManager.h"
#include "values/FloatValue.h"
#include "values/ParameterSourceData.h"

#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

constexpr double hostRate = 48000.0;
constexpr int blockFrames = 512;

class HostAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (hostRate, blockFrames);
        const auto example = GlobalState::url (GlobalState::Example::base);
        ASSERT_TRUE (example.has_value());
        const auto copy = home / "Mine.qvl";
        std::filesystem::copy (*example, copy, std::filesystem::copy_options::recursive);
        ASSERT_TRUE (processor.instance().openPackage (copy).has_value());
        ASSERT_TRUE (testing::runMessagesUntil ([&] {
            const auto project = processor.instance().project();
            return project != nullptr && ! project->tracks().get().empty();
        }, 60s));
        project = processor.instance().project();
    }

    void TearDown() override
    {
        project = nullptr;
        processor.releaseResources();
    }

    // One host block: the tone (or silence) on both channels, continuing its phase. Gives the
    // loudest sample of the output.
    float play (double hertz, float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        for (int frame = 0; frame < blockFrames; ++frame)
        {
            const auto value = static_cast<float> (amplitude * std::sin (phase));
            phase += 2.0 * std::numbers::pi * hertz / hostRate;
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, frame, value);
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, blockFrames);
    }

    // Plays blocks in real time (one each few milliseconds, as a host would) while the message
    // loop runs, until the condition holds.
    bool playUntil (double hertz, float amplitude, const std::function<bool()>& condition)
    {
        return testing::runMessagesUntil ([&] {
            play (hertz, amplitude);
            return condition();
        }, 60s);
    }

    float rendered (const FloatValue& value) const
    {
        return test::onRenderQueue ([&] { return value.renderedValue(); });
    }

    testing::TemporaryHome home;
    QuorvelaAudioProcessor processor;
    std::shared_ptr<Project> project;
    double phase = 0.0;
};

TEST_F (HostAudioTest, ABurstRaisesAValueMappedToItsBandAndSilenceLetsItFall)
{
    auto& instance = processor.instance();
    const auto analyser = instance.globalState()->dspProcessor();
    ASSERT_NE (analyser, nullptr);
    EXPECT_TRUE (analyser->isAuv3()) << "inside a host the host's audio is analysed";
    EXPECT_EQ (project->dspProcessor(), analyser);

    // A 1 kHz tone lands in the high band once its edge is below it (0.4: from about 844 Hz).
    analyser->filters()[1]->setPosition (0.4f);
    auto& mapped = project->tracks().get().front()->mod1();
    mapped.setMap (ParameterSourceData (ParameterSource::audioHigh, 0));
    // A smoothed knob follows its hand-set value; unsmoothed, it follows its source.
    mapped.setManualSmoothing (0.0f);

    // Silence first: the analyser comes up on the host's blocks and the value stays at rest.
    ASSERT_TRUE (playUntil (0.0, 0.0f, [&] { return analyser->isActive() && ! analyser->magnitudes().empty(); }));
    EXPECT_EQ (analyser->magnitudes().size(), static_cast<std::size_t> (blockFrames / 2));
    EXPECT_LT (rendered (mapped), 0.05f);

    ASSERT_TRUE (playUntil (1000.0, 0.5f, [&] { return rendered (mapped) > 0.8f; })) << rendered (mapped);
    EXPECT_GT (project->audioHigh(), 0.8f);

    ASSERT_TRUE (playUntil (0.0, 0.0f, [&] { return rendered (mapped) < 0.2f; })) << rendered (mapped);
}

TEST_F (HostAudioTest, AnUnmonitoredInputIsSilentOnTheOutputAndStillDrivesTheAnalyser)
{
    // The standalone app's default: the input is not heard, against feedback, but it is seen.
    const auto analyser = processor.instance().globalState()->dspProcessor();
    analyser->filters()[1]->setPosition (0.4f);
    EXPECT_TRUE (processor.monitorsInput()) << "a plug-in passes its input through";
    EXPECT_NEAR (play (1000.0, 0.5f), 0.5f, 0.01f);

    processor.setMonitorsInput (false);
    float loudest = 0.0f;
    ASSERT_TRUE (testing::runMessagesUntil ([&] {
        loudest = std::max (loudest, play (1000.0, 0.5f));
        return project->audioHigh() > 0.8f;
    }, 60s)) << project->audioHigh();
    EXPECT_EQ (loudest, 0.0f);

    processor.setMonitorsInput (true);
    EXPECT_NEAR (play (1000.0, 0.5f), 0.5f, 0.01f);
}

TEST_F (HostAudioTest, ClosingTheProjectLetsGoOfTheAnalyser)
{
    auto& instance = processor.instance();
    const auto analyser = instance.globalState()->dspProcessor();
    ASSERT_TRUE (playUntil (1000.0, 0.5f, [&] { return ! analyser->magnitudes().empty() && project->audioHigh() > 0.0f; }));

    // Closing the project lets go of the analyser: the levels return to 0 and stay there.
    const auto closed = project;
    project = nullptr;
    instance.fileManager().closeProject();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return instance.project() != closed; }, 60s));
    test::settle();
    EXPECT_EQ (closed->dspProcessor(), nullptr);
    for (int block = 0; block < 20; ++block)
        play (1000.0, 0.5f);
    testing::runMessagesFor (200ms);
    test::settle();
    EXPECT_EQ (closed->audioLow(), 0.0f);
    EXPECT_EQ (closed->audioHigh(), 0.0f);
}

} // namespace
} // namespace qv
