#pragma once

#include "platform/audiounit/AUAudioUnit.h"
#include "plugin/AUProcessHelper.h"
#include "plugin/AudioBufferDataDelegate.h"
#include "plugin/BufferedInputBus.h"
#include "plugin/HostAudioTap.h"
#include "plugin/Quorvela_AuV3DSPKernel.h"

#include <memory>
#include <mutex>

namespace qv {

// The plug-in's effect unit: stereo in, stereo out, the audio passed through unchanged. Each
// render cycle's first input channel goes to the audio tap, from which the buffer delegate is
// fed off the audio thread. The 35 host parameter values live in the kernel. Set-up runs on
// the host's set-up thread; the render block on the audio thread, without locks or allocation.
class Quorvela_AuV3AudioUnit final : public AUAudioUnit
{
public:
    // The component this unit implements: an effect ('aufx') of subtype 'qvla' by 'Tssl'.
    static constexpr AudioComponentDescription ownDescription { fourCharCode ("aufx"), fourCharCode ("qvla"),
                                                               fourCharCode ("Tssl") };

    // Throws AUError when the description is not this unit's.
    explicit Quorvela_AuV3AudioUnit (const AudioComponentDescription& description);

    AUAudioUnitBusArray& inputBusses() override { return inputBusArray; }
    AUAudioUnitBusArray& outputBusses() override { return outputBusArray; }
    std::vector<int> channelCapabilities() const override { return channelCapabilitiesArray; }

    AUAudioFrameCount maximumFramesToRender() const override { return dspKernel.maximumFramesToRender(); }
    void setMaximumFramesToRender (AUAudioFrameCount frames) override { dspKernel.setMaximumFramesToRender (frames); }

    bool shouldBypassEffect() const override { return dspKernel.isBypassed(); }
    void setShouldBypassEffect (bool bypass) override { dspKernel.setBypass (bypass); }

    AUParameterTree* parameterTree() const override { return tree.get(); }
    const std::shared_ptr<AUParameterTree>& sharedParameterTree() const noexcept { return tree; }

    // MIDI 2.0.
    int audioUnitMIDIProtocol() const override { return 2; }

    [[nodiscard]] std::optional<AUError> allocateRenderResources() override;
    void deallocateRenderResources() override;

    AUInternalRenderBlock internalRenderBlock() override;

    // Installs the tree: pushes every parameter's current value into the kernel, then installs
    // the callbacks through which the tree stores, reads and formats values.
    void setupParameterTree (std::shared_ptr<AUParameterTree> parameterTree);

    void setBufferDelegate (std::weak_ptr<AudioBufferDataDelegate> delegate);

    // The sample rate of the output bus's format.
    double sampleRate() const { return outputBusArray[0].format().sampleRate; }

    // Hands the audio the render cycles tapped since the last call to the buffer delegate, one
    // cycle at a time. Call from one thread at a time (the analyser's side).
    std::size_t deliverHostAudio();

    const Quorvela_AuV3DSPKernel& kernel() const noexcept { return dspKernel; }
    const HostAudioTap& audioTap() const noexcept { return tap; }

private:
    void setupAudioBuses();
    void setupParameterCallbacks();

    OSStatus render (AudioUnitRenderActionFlags& actionFlags, const AudioTimeStamp& timestamp,
                     AUAudioFrameCount frameCount, std::int64_t outputBusNumber, AudioBufferList& outputData,
                     const AURenderEvent* realtimeEventListHead, const AURenderPullInputBlock* pullInputBlock) noexcept;

    Quorvela_AuV3DSPKernel dspKernel;
    BufferedInputBus inputBus;
    std::unique_ptr<AUProcessHelper<Quorvela_AuV3DSPKernel>> processHelper;
    std::shared_ptr<AUParameterTree> tree;

    std::mutex delegateMutex;
    std::weak_ptr<AudioBufferDataDelegate> bufferDelegate;

    AUAudioUnitBusArray inputBusArray;
    AUAudioUnitBusArray outputBusArray;
    std::vector<int> channelCapabilitiesArray;
    std::shared_ptr<AUAudioUnitBus> outputBus;
    HostAudioTap tap;
};

} // namespace qv
