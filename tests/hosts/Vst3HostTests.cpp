// The built VST3 bundle inside JUCE's own VST3 host, in this process and without a display: what
// a JUCE-based DAW sees of the plug-in.

#include "HostExpectations.h"
#include "support/TestPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::hosts {
namespace {

using Instance = juce::AudioPluginInstance;

std::unique_ptr<juce::PluginDescription> findBundleType()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, test::buildPath (QV_VST3_BUNDLE).string());
    if (types.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*types[0]);
}

// The host's parameters without the bypass parameter that JUCE's VST3 wrapper adds.
std::vector<juce::AudioProcessorParameter*> pluginParameters (Instance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            result.push_back (parameter);
    return result;
}

juce::AudioProcessorParameter* parameterNamed (Instance& instance, const juce::String& name)
{
    for (auto* parameter : pluginParameters (instance))
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

// The plug-in's own state inside the host's blob: JUCE's VST3 host keeps what the plug-in's
// component wrote, base64-encoded, in the element "IComponent".
std::string pluginState (Instance& instance)
{
    juce::MemoryBlock blob;
    instance.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return component.toString().toStdString();
}

std::vector<double> allPercent (double percent)
{
    return std::vector<double> (parameterCount, percent);
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto type = findBundleType();
        ASSERT_NE (type, nullptr) << "no single plug-in type in " << test::buildPath (QV_VST3_BUNDLE).string();

        formats.addDefaultFormats();
        juce::String error;
        instance = formats.createPluginInstance (*type, hostSampleRate, hostBlockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_EQ (instance->getTotalNumInputChannels(), 2);
        ASSERT_EQ (instance->getTotalNumOutputChannels(), 2);
        instance->prepareToPlay (hostSampleRate, hostBlockSize);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    enum class Call { process, processBypassed };

    // Runs one block of the test signal through the plug-in and checks it comes out unchanged.
    void expectPassThrough (int numSamples, Call call)
    {
        juce::AudioBuffer<float> input (2, numSamples);
        signal.fill (input.getWritePointer (0), input.getWritePointer (1), numSamples);
        juce::AudioBuffer<float> buffer (input);
        juce::MidiBuffer midi;

        if (call == Call::process)
            instance->processBlock (buffer, midi);
        else
            instance->processBlockBypassed (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (bitIdentical (input.getReadPointer (channel), buffer.getReadPointer (channel), numSamples))
                << "channel " << channel << " of a block of " << numSamples;
    }

    void setAll (const std::vector<double>& percents)
    {
        const auto parameters = pluginParameters (*instance);
        ASSERT_EQ (parameters.size(), percents.size());
        for (std::size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValue (static_cast<float> (percents[i] / 100.0));
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<Instance> instance;
    StereoSignal signal;
};

TEST_F (Vst3Host, ShowsTheThirtyFiveParametersBesideTheWrappersBypass)
{
    ASSERT_NE (instance->getBypassParameter(), nullptr);

    const auto parameters = pluginParameters (*instance);
    const auto ids = expectedParameterIds();
    ASSERT_EQ (parameters.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE (ids[i]);
        EXPECT_EQ (parameters[i]->getName (100).toStdString(), expectedParameterName (ids[i]));
        EXPECT_EQ (parameters[i]->getDefaultValue(), 1.0f);
        EXPECT_EQ (parameters[i]->getValue(), 1.0f);
        EXPECT_TRUE (parameters[i]->isAutomatable());
        // The plug-in formats the text, so this goes through the wrapper both ways.
        EXPECT_EQ (parameters[i]->getText (0.5f, 100).toStdString(), "50");
        EXPECT_EQ (parameters[i]->getText (1.0f, 100).toStdString(), "100");
    }
}

TEST_F (Vst3Host, PassesAudioThroughBitIdentically)
{
    // Full blocks, then the shorter ones hosts send at loop points and automation breaks.
    for (const auto numSamples : { 512, 512, 512, 100, 1, 511, 512, 37, 512 })
        expectPassThrough (numSamples, Call::process);
}

TEST_F (Vst3Host, PassesAudioThroughWhileBypassed)
{
    struct Step
    {
        Call call;
        float bypassParameter;
    };
    // processBlockBypassed, and the wrapper's bypass parameter with ordinary processing, each
    // switched on and off again, so both edges are covered.
    const Step steps[] = {
        { Call::process, 0.0f },         { Call::processBypassed, 0.0f }, { Call::processBypassed, 0.0f },
        { Call::process, 0.0f },         { Call::process, 1.0f },         { Call::process, 1.0f },
        { Call::processBypassed, 1.0f }, { Call::process, 0.0f },         { Call::process, 0.0f },
    };

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    for (std::size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i));
        bypass->setValue (steps[i].bypassParameter);
        expectPassThrough (hostBlockSize, steps[i].call);
    }
}

TEST_F (Vst3Host, FaderSetByTheHostReachesThePlugin)
{
    ASSERT_TRUE (stateHoldsValues (pluginState (*instance), allPercent (100.0)));

    auto* fader = parameterNamed (*instance, "Fader (1)");
    ASSERT_NE (fader, nullptr);
    fader->setValue (0.5f);

    EXPECT_EQ (fader->getValue(), 0.5f);
    EXPECT_EQ (fader->getText (fader->getValue(), 100).toStdString(), "50");

    auto expected = allPercent (100.0);
    expected[3] = 50.0;
    EXPECT_TRUE (stateHoldsValues (pluginState (*instance), expected));

    // The next block delivers the same change to the processor side, and the message loops of
    // host and plug-in pass it on to the plug-in's visual side; none of that may undo it.
    expectPassThrough (hostBlockSize, Call::process);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    expectPassThrough (hostBlockSize, Call::process);
    EXPECT_EQ (fader->getValue(), 0.5f);
    EXPECT_TRUE (stateHoldsValues (pluginState (*instance), expected));
}

TEST_F (Vst3Host, RestoringSavedStateBringsBackEveryValue)
{
    std::vector<double> saved;
    for (std::size_t i = 0; i < parameterCount; ++i)
        saved.push_back (distinctPercent (i));
    setAll (saved);
    expectPassThrough (hostBlockSize, Call::process);

    juce::MemoryBlock blob;
    instance->getStateInformation (blob);
    ASSERT_TRUE (stateHoldsValues (pluginState (*instance), saved));

    setAll (allPercent (100.0));
    expectPassThrough (hostBlockSize, Call::process);
    ASSERT_TRUE (stateHoldsValues (pluginState (*instance), allPercent (100.0)));

    instance->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_TRUE (stateHoldsValues (pluginState (*instance), saved));
    // The host re-reads the values from the plug-in after a restore, so these show that the
    // plug-in itself reports the restored values.
    const auto parameters = pluginParameters (*instance);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), saved[i] / 100.0, 1.0e-6) << expectedParameterIds()[i];

    // Playing on keeps the restored values; a processor holding on to older ones would revert them.
    expectPassThrough (hostBlockSize, Call::process);
    EXPECT_TRUE (stateHoldsValues (pluginState (*instance), saved));
}

} // namespace
} // namespace qv::hosts

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // The host's message thread is this one; VST3 requires state and parameter calls on it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
