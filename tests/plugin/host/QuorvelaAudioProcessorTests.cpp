/*
 * Runs the processor inside a JUCE environment and checks parameter traffic in both directions. A
 * value set by the host is in the kernel at once, but reaches the model only after
 * deliverHostChanges() and a pump of the main queue; an edit on the model goes out through the
 * host's listener callbacks. Hosted values run from 0 to 1 while kernel and model use 0 to 100, so
 * expected numbers differ by that factor. Audio pass-through, saved state, reports that depend on
 * the wrapper, and the separation of two instances are covered as well.
 */
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/state/GlobalState.h"

#include "../PluginTestSupport.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qv {
namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so it has to come from new and must not be deleted here.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Passes over parameters that are not ranged and throws when nothing matches, so a misspelt ID
// ends the test with its name in the message. The reference belongs to the processor and is valid
// only as long as that is.
juce::RangedAudioParameter& parameterWithID (juce::AudioProcessor& processor, const juce::String& identifier)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == identifier)
            return *ranged;
    throw std::logic_error ("no parameter " + identifier.toStdString());
}

// Records what the processor tells its host.
struct HostListener : juce::AudioProcessorListener
{
    // Calls are kept as text in order of arrival, so a test can compare a whole sequence at once.
    // There is no lock, so the calls have to come from one thread at a time.
    std::vector<std::string> calls;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        calls.push_back ("changed " + std::to_string (index) + " " + juce::String (value, 2).toStdString());
    }
    // The base class demands this override. Nothing is recorded, so the sequences hold values and
    // gestures only.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        calls.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        calls.push_back ("end " + std::to_string (index));
    }
};

class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        // The queue is shared by the whole process, so work already waiting on it is run before
        // the test body starts.
        MainQueue::shared().pump();
    }

    void deliverToTheVisualSide()
    {
        // The pump has to come second, so that it also runs what the delivery puts on the main
        // queue.
        processor.viewController().deliverHostChanges();
        MainQueue::shared().pump();
    }

    QuorvelaAudioProcessor processor;
};

TEST_F (ProcessorFixture, TheHostSeesThe35ParametersOfTheTreeInOrder)
{
    const auto& parameters = processor.getParameters();
    const auto* tree = processor.audioUnit().parameterTree();
    // Fatal on a mismatch, because the loop below uses the same index into the tree's own list.
    ASSERT_EQ (parameters.size(), 35);
    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* hosted = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (hosted, nullptr);
        const auto* unitParameter = tree->parameters()[static_cast<std::size_t> (index)];
        EXPECT_EQ (hosted->getParameterID().toStdString(), unitParameter->identifier());
        EXPECT_EQ (hosted->getName (100).toStdString(), unitParameter->displayName());
        // Normalised, so 1.0 is the top of the range: 100 in the unit's terms.
        EXPECT_EQ (hosted->getDefaultValue(), 1.0f);
        EXPECT_EQ (hosted->getValue(), 1.0f);
        EXPECT_EQ (hosted->getLabel(), "%");
    }
    auto& fader = parameterWithID (processor, "fader_1");
    EXPECT_EQ (fader.getText (0.5f, 10), "50");
    EXPECT_EQ (fader.getText (1.0f, 10), "100");
    // Text is on the scale of 0 to 100, and parsing accepts a percent sign: "25 %" becomes 0.25.
    EXPECT_FLOAT_EQ (fader.getValueForText ("25 %"), 0.25f);
    EXPECT_EQ (fader.getNormalisableRange().end, 100.0f);
    EXPECT_EQ (processor.getParameterTree().getSubgroups (false)[0]->getID(), "global");
}

TEST_F (ProcessorFixture, AudioPassesThroughUnchangedAlsoWhenBypassedAndInLongBlocks)
{
    for (const auto bypassed : { false, true })
    {
        // One frame is the smallest block, 512 the size given to prepareToPlay(), and 4096 eight
        // times that, so blocks longer than announced must pass too.
        for (const int frames : { 1, 512, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, frames);
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto signal = testing::testSignal (static_cast<std::size_t> (frames), channel);
                buffer.copyFrom (channel, 0, signal.data(), frames);
            }
            // A deep copy, needed because the processor works in place on buffer.
            const juce::AudioBuffer<float> original (buffer);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), frames / 2);

            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            // Compared as bytes, so even 0.0 turning into -0.0 fails, which a comparison of floats
            // would let through.
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (channel), original.getReadPointer (channel),
                                           static_cast<std::size_t> (frames) * sizeof (float)))
                    << "bypassed " << bypassed << ", " << frames << " frames, channel " << channel;
        }
    }
}

TEST_F (ProcessorFixture, AHostValueReachesTheKernelAtOnceAndTheModelWithoutEchoingBack)
{
    HostListener listener;
    processor.addListener (&listener);

    auto& fader = parameterWithID (processor, "fader_1");
    fader.setValue (0.25f); // what a host does, on any of its threads
    // Read before any delivery, so the value must arrive within setValue() itself. The kernel
    // counts by its own addresses: fader_1 is 0 here but the fourth parameter for the host.
    EXPECT_EQ (processor.audioUnit().kernel().getParameter (0), 25.0f);
    EXPECT_FLOAT_EQ (fader.getValue(), 0.25f);

    deliverToTheVisualSide();
    EXPECT_EQ (processor.viewController().audioUnitModel()->faderParameters()[0]->value(), 25.0f);
    EXPECT_TRUE (listener.calls.empty()) << "nothing goes back to the host";
    // The listener is a local and the processor outlives it, so it has to be removed before the
    // test ends.
    processor.removeListener (&listener);
}

TEST_F (ProcessorFixture, AVisualEditReachesTheHostAsAGesture)
{
    HostListener listener;
    processor.addListener (&listener);
    const auto master = processor.viewController().audioUnitModel()->globalParameter ("master");
    const int index = parameterWithID (processor, "master").getParameterIndex();

    master->setEditingState (ObservableAUParameter::EditingState::began);
    master->setValue (60.0f);
    master->setValue (40.0f);
    master->setEditingState (ObservableAUParameter::EditingState::ended);
    // Sets the current value once more after the gesture was marked as ended. The host must see
    // 0.40 twice and then the end, with no value after it.
    master->setValue (master->value());

    const auto id = std::to_string (index);
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "begin " + id, "changed " + id + " 0.60", "changed " + id + " 0.40",
                                                           "changed " + id + " 0.40", "end " + id }));
    // The 35 hosted parameters have indices 0 to 34, so 35 can only be a kernel address. The index
    // for the listener is looked up separately.
    EXPECT_EQ (processor.audioUnit().kernel().getParameter (35), 40.0f);

    deliverToTheVisualSide();
    EXPECT_EQ (master->value(), 40.0f) << "the visual side's own change does not come back as a host value";
    processor.removeListener (&listener);
}

TEST_F (ProcessorFixture, StateRoundTripsEveryValueAndBadStateChangesNothing)
{
    auto& parameters = processor.getParameters();
    // Gives each parameter a different value, from 0 to 34/50 = 0.68, so a swapped or lost entry
    // shows.
    for (int index = 0; index < parameters.size(); ++index)
        parameters[index]->setValue (static_cast<float> (index) / 50.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // None of the saved values is 1.0, so a restore that does nothing cannot pass.
    for (auto* parameter : parameters)
        parameter->setValue (1.0f);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    for (int index = 0; index < parameters.size(); ++index)
        EXPECT_FLOAT_EQ (parameters[index]->getValue(), static_cast<float> (index) / 50.0f) << index;

    ::testing::internal::CaptureStderr();
    // Well-formed JSON with a number under "parameters". It must be refused with a message on
    // stderr, leaving the restored values in place.
    const juce::String garbage ("{\"parameters\": 12}");
    processor.setStateInformation (garbage.toRawUTF8(), static_cast<int> (garbage.getNumBytesAsUTF8()));
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("could not be restored"), std::string::npos);
    EXPECT_FLOAT_EQ (parameters[3]->getValue(), 3.0f / 50.0f);

    deliverToTheVisualSide();
    EXPECT_FLOAT_EQ (processor.viewController().audioUnitModel()->faderParameters()[0]->value(), 6.0f)
        << "fader_1 is the fourth parameter: 3/50 of 100";
}

TEST_F (ProcessorFixture, TheMessageLoopDeliversHostValuesAndMainQueueWorkByItself)
{
    // No manual pumping: JUCE's message loop drives the processor's delivery and the main queue.
    parameterWithID (processor, "speed").setValue (0.3f);
    std::atomic<bool> ranOnMessageThread { false };
    std::thread other ([&]
    {
        // The work refers to a local of the test and may run after the posting thread has ended,
        // so the loop below keeps dispatching until it has been seen to run.
        MainQueue::shared().post ([&] { ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread(); });
    });
    other.join();

    const auto speed = processor.viewController().audioUnitModel()->globalParameter ("speed");
    // At most 100 rounds of 20 ms, about two seconds, ending early once both results are in.
    for (int attempt = 0; attempt < 100 && (speed->value() != 30.0f || ! ranOnMessageThread); ++attempt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_FLOAT_EQ (speed->value(), 30.0f);
    EXPECT_TRUE (ranOnMessageThread);
}

// JUCE's LV2 wrapper passes a value to the host only when the parameter reports a change; other
// wrappers take such a report for an edit the host records.
TEST (Processor, ReportsItsValuesToAnLv2HostAfterPreparingAndRestoringWithoutGestures)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool lv2 = type == juce::AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        // JUCE reads this type while a processor is being constructed, so it is set just before
        // and put back right after, leaving later instances unaffected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        QuorvelaAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        HostListener listener;
        processor.addListener (&listener);
        const auto& parameters = processor.getParameters();
        // Builds the expected calls: one change per parameter in index order for LV2, none for
        // VST3. Comparing the full list also rules out gesture calls.
        const auto reportsOfEvery = [&] (auto valueOf)
        {
            std::vector<std::string> calls;
            if (lv2)
                for (int index = 0; index < parameters.size(); ++index)
                    calls.push_back ("changed " + std::to_string (index) + " " + juce::String (valueOf (index), 2).toStdString());
            return calls;
        };

        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (listener.calls, reportsOfEvery ([] (int) { return 1.0f; }));

        const auto restored = [] (int index) { return static_cast<float> (index) / 50.0f; };
        for (int index = 0; index < parameters.size(); ++index)
            parameters[index]->setValue (restored (index));
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        for (auto* parameter : parameters)
            parameter->setValue (1.0f);
        // Drops the reports made so far, so the next comparison sees only what restoring sends,
        // such as "changed 3 0.06" for 3/50.
        listener.calls.clear();

        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (listener.calls, reportsOfEvery (restored));
        for (int index = 0; index < parameters.size(); ++index)
            EXPECT_FLOAT_EQ (parameters[index]->getValue(), restored (index)) << index;
        processor.removeListener (&listener);
    }
}

TEST (Processor, TwoInstancesShareOnlyTheRenderQueue)
{
    QuorvelaAudioProcessor first;
    QuorvelaAudioProcessor second;
    parameterWithID (first, "fader_1").setValue (0.1f);
    EXPECT_FLOAT_EQ (parameterWithID (second, "fader_1").getValue(), 1.0f);
    EXPECT_NE (&first.audioUnit(), &second.audioUnit());
    // Asked of the class rather than of an instance, and both calls must return the same object.
    EXPECT_EQ (&GlobalState::renderQueue(), &GlobalState::renderQueue());
}

} // namespace
} // namespace qv
