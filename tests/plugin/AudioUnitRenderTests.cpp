/*
 * Drives an audio unit the way a host would and checks its output, its status codes and what its
 * delegate receives. The fixture allocates a unit, attaches a recording delegate and calls the
 * render block with a pull callback that supplies the input signal. Rendering itself does not
 * reach the delegate: the audio waits until deliverHostAudio() is called, so tests call that
 * before looking at what was received. The tests without the fixture build units directly to cover
 * bus formats, allocation and refusals.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

using testing::StereoBuffer;

// A delegate that keeps what it receives.
struct RecordingDelegate : AudioBufferDataDelegate
{
    // One entry per call. The bytes are copied because a span only borrows them from the caller.
    std::vector<std::vector<std::byte>> received;

    void didReceiveAudioBufferData (std::span<const std::byte> data) override
    {
        received.emplace_back (data.begin(), data.end());
    }
};

// Drives one render cycle of a unit with a host-side input signal.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr AUAudioFrameCount maxFrames = 1024;

    void SetUp() override
    {
        unit = testing::makeAllocatedUnit (maxFrames);
        delegate = std::make_shared<RecordingDelegate>();
        unit->setBufferDelegate (delegate);
        // Fetched once after allocation and used for all the cycles of a test, as a host does.
        renderBlock = unit->internalRenderBlock();
    }

    // Pulls copy the host input; pullStatus lets a test make the pull fail.
    OSStatus render (AUAudioFrameCount frames, AudioBufferList& output, const AURenderEvent* events = nullptr,
                     bool withPull = true)
    {
        auto pull = [this] (AudioUnitRenderActionFlags&, const AudioTimeStamp&, AUAudioFrameCount count, std::int64_t bus,
                            AudioBufferList& into) -> OSStatus
        {
            EXPECT_EQ (bus, 0);
            // A failing pull returns before it touches the buffers, so whatever ends up in the
            // output then was written by the unit.
            if (pullStatus != AudioUnitStatus::noErr)
                return pullStatus;
            for (std::uint32_t channel = 0; channel < into.numberBuffers; ++channel)
            {
                // The unit has to announce the size of each buffer it wants filled: count frames
                // of four bytes, for example 2048 bytes for 512 frames.
                EXPECT_EQ (into.buffers[channel].dataByteSize, count * sizeof (float));
                std::memcpy (into.buffers[channel].data, input.channels[channel].data(), count * sizeof (float));
            }
            return AudioUnitStatus::noErr;
        };
        const AURenderPullInputBlock pullBlock (pull);
        AudioUnitRenderActionFlags flags = 0;
        // A null pull block stands for an input with nothing connected to it.
        return renderBlock (flags, AudioTimeStamp { 0.0, 0 }, frames, 0, output, events, withPull ? &pullBlock : nullptr);
    }

    std::shared_ptr<Quorvela_AuV3AudioUnit> unit;
    std::shared_ptr<RecordingDelegate> delegate;
    AUInternalRenderBlock renderBlock;
    // One frame longer than the limit, so that even a pull for the oversized cycle would stay
    // within the signal.
    StereoBuffer input { maxFrames + 1, true };
    OSStatus pullStatus = AudioUnitStatus::noErr;
};

TEST_F (RenderFixture, HostBuffersReceiveACopyOfTheInput)
{
    StereoBuffer output (512);
    auto list = output.list (512);
    ASSERT_EQ (render (512, list), AudioUnitStatus::noErr);
    // The comparison is byte for byte, so even a tiny gain or rounding change would fail.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (0, std::memcmp (output.channels[channel].data(), input.channels[channel].data(), 512 * sizeof (float)));
}

TEST_F (RenderFixture, NullOutputBuffersRenderInPlace)
{
    // No memory is supplied for the two channels. The unit must fill in the data pointers itself,
    // and they must still be valid after the call.
    AudioBufferList list;
    list.numberBuffers = 2;
    ASSERT_EQ (render (256, list), AudioUnitStatus::noErr);
    for (std::uint32_t channel = 0; channel < 2; ++channel)
    {
        ASSERT_NE (list.buffers[channel].data, nullptr);
        EXPECT_EQ (0, std::memcmp (list.buffers[channel].data, input.channels[channel].data(), 256 * sizeof (float)));
    }
}

TEST_F (RenderFixture, AFrameCountAtTheLimitRendersOneAboveFailsUntouched)
{
    StereoBuffer output (maxFrames + 1);
    auto list = output.list (maxFrames + 1);
    EXPECT_EQ (render (maxFrames, list), AudioUnitStatus::noErr);

    StereoBuffer untouched (maxFrames + 1);
    auto second = untouched.list (maxFrames + 1);
    // Hands over what the first, successful cycle left waiting, and then forgets it. Without this,
    // audio from that cycle would look as if the failed one had produced it.
    unit->deliverHostAudio();
    delegate->received.clear();
    EXPECT_EQ (render (maxFrames + 1, second), AudioUnitStatus::tooManyFramesToProcess);
    // Output buffers made without a signal start out at -7.0f, a value the input is not expected
    // to hold, so any write would show, even one of silence.
    EXPECT_EQ (untouched.channels[0], std::vector<float> (maxFrames + 1, -7.0f));
    unit->deliverHostAudio();
    EXPECT_TRUE (delegate->received.empty());
}

TEST_F (RenderFixture, FailuresReturnTheirStatusAndWriteNothing)
{
    struct Failure
    {
        const char* name;
        bool withPull;
        OSStatus pull;
        OSStatus expected;
    };
    // The two ways to have no input: no pull block at all, which gives the unit's own status, and
    // a pull that fails, whose -50 must come back unchanged.
    for (const auto& failure : { Failure { "no input connection", false, 0, AudioUnitStatus::noConnection },
                                 Failure { "failing pull", true, -50, -50 } })
    {
        pullStatus = failure.pull;
        StereoBuffer output (128);
        auto list = output.list (128);
        EXPECT_EQ (render (128, list, nullptr, failure.withPull), failure.expected) << failure.name;
        EXPECT_EQ (output.channels[1], std::vector<float> (128, -7.0f)) << failure.name;
        unit->deliverHostAudio();
        EXPECT_TRUE (delegate->received.empty()) << failure.name;
    }
}

TEST_F (RenderFixture, TheDelegateReceivesExactlyTheFirstInputChannel)
{
    StereoBuffer output (512);
    auto list = output.list (512);
    ASSERT_EQ (render (512, list), AudioUnitStatus::noErr);
    EXPECT_EQ (unit->deliverHostAudio(), 1u);

    ASSERT_EQ (delegate->received.size(), 1u);
    // 512 frames of four bytes are 2048 bytes. Two channels would have made 4096.
    ASSERT_EQ (delegate->received[0].size(), 2048u);
    EXPECT_EQ (0, std::memcmp (delegate->received[0].data(), input.channels[0].data(), 2048));
}

TEST_F (RenderFixture, BypassPassesInputThroughAndStillFeedsTheAnalyser)
{
    // Bypass leaves the samples alone but must not cut off the delegate, which still gets its one
    // buffer below.
    unit->setShouldBypassEffect (true);
    ASSERT_TRUE (unit->shouldBypassEffect());
    StereoBuffer output (300);
    auto list = output.list (300);
    ASSERT_EQ (render (300, list), AudioUnitStatus::noErr);
    EXPECT_EQ (0, std::memcmp (output.channels[0].data(), input.channels[0].data(), 300 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (output.channels[1].data(), input.channels[1].data(), 300 * sizeof (float)));
    unit->deliverHostAudio();
    EXPECT_EQ (delegate->received.size(), 1u);
}

TEST_F (RenderFixture, ParameterEventsReachTheKernelDuringTheCycle)
{
    AURenderEvent event;
    // Sample 100 lies inside the cycle of 512 frames that starts at 0, so the event is due during
    // this render call.
    event.eventSampleTime = 100;
    event.parameterAddress = 0;
    event.value = 25.0f;
    StereoBuffer output (512);
    auto list = output.list (512);
    ASSERT_EQ (render (512, list, &event), AudioUnitStatus::noErr);
    EXPECT_EQ (unit->kernel().getParameter (0), 25.0f);
    // The change must show in the parameter tree as well as in the kernel, or the host and the
    // sound would disagree.
    EXPECT_EQ (unit->parameterTree()->parameterWithAddress (0)->value(), 25.0f);
}

TEST (AudioUnit, MismatchedChannelCountsFailAllocationUntilTheyMatch)
{
    Quorvela_AuV3AudioUnit unit (Quorvela_AuV3AudioUnit::ownDescription);
    // Mono is accepted as a format here. The conflict with the stereo input comes up later, at
    // allocation.
    unit.outputBusses()[0].setFormat ({ 48000.0, 1 });

    const auto error = unit.allocateRenderResources();
    ASSERT_TRUE (error.has_value());
    EXPECT_EQ (error->code, AudioUnitStatus::failedInitialization);
    EXPECT_EQ (error->domain, osStatusErrorDomain);
    EXPECT_FALSE (unit.renderResourcesAllocated());

    // The same unit is used again: a failed allocation must leave it in a state where a corrected
    // format is enough to succeed.
    unit.outputBusses()[0].setFormat ({ 48000.0, 2 });
    // The return value is an optional error, so an empty one means success.
    EXPECT_FALSE (unit.allocateRenderResources().has_value());
    EXPECT_TRUE (unit.renderResourcesAllocated());
    // 48000 was set on the output bus alone, and both the unit and its kernel must take that rate
    // over.
    EXPECT_EQ (unit.sampleRate(), 48000.0);
    EXPECT_EQ (unit.kernel().sampleRate(), 48000.0);
}

TEST (AudioUnit, BusesAndCapabilitiesAreStereo)
{
    Quorvela_AuV3AudioUnit unit (Quorvela_AuV3AudioUnit::ownDescription);
    EXPECT_EQ (unit.inputBusses().count(), 1u);
    EXPECT_EQ (unit.outputBusses().count(), 1u);
    EXPECT_EQ (unit.outputBusses()[0].format(), (AudioFormat { 44100.0, 2 }));
    EXPECT_EQ (unit.channelCapabilities(), (std::vector<int> { 2, 2 }));
    EXPECT_EQ (unit.audioUnitMIDIProtocol(), 2);
    // Three channels are refused by the bus itself, whereas one channel gets as far as allocation.
    EXPECT_THROW (unit.outputBusses()[0].setFormat ({ 44100.0, 3 }), AUError);
}

TEST (AudioUnit, RenderingBeforeAllocationIsRefused)
{
    Quorvela_AuV3AudioUnit unit (Quorvela_AuV3AudioUnit::ownDescription);
    // The block can be obtained before allocation. The refusal comes as a status when it is
    // called, not as an exception.
    auto renderBlock = unit.internalRenderBlock();
    // The pull reports success, so the error status below cannot have come from the input.
    auto pull = [] (AudioUnitRenderActionFlags&, const AudioTimeStamp&, AUAudioFrameCount, std::int64_t, AudioBufferList&)
    { return AudioUnitStatus::noErr; };
    const AURenderPullInputBlock pullBlock (pull);
    AudioBufferList list;
    AudioUnitRenderActionFlags flags = 0;
    EXPECT_EQ (renderBlock (flags, {}, 64, 0, list, nullptr, &pullBlock), AudioUnitStatus::uninitialized);
}

TEST (AudioUnit, AForeignDescriptionIsRefused)
{
    auto description = Quorvela_AuV3AudioUnit::ownDescription;
    // The subtype is the one field that differs, so a match on the other fields must not be
    // enough.
    description.componentSubType = fourCharCode ("othr");
    EXPECT_THROW (Quorvela_AuV3AudioUnit { description }, AUError);
}

} // namespace
} // namespace qv
