#pragma once

#include "platform/audiounit/AUAudioUnit.h"

#include <memory>
#include <vector>

namespace qv {

// The unit's input bus with the buffer its input is pulled into. Resources are made when the
// host allocates render resources; pulling runs on the audio thread without allocating.
class BufferedInputBus
{
public:
    // Sets up the bus with a format and a channel limit; drops any buffer.
    void init (const AudioFormat& format, std::uint32_t maximumChannelCount);

    // Makes the pull buffer for up to maxFrames frames of the bus's current format.
    void allocateRenderResources (AUAudioFrameCount frames);

    // Aims the mutable list at the pull buffer, sized for frameCount frames.
    void prepareInputBufferList (AUAudioFrameCount frameCount) noexcept;

    // Prepares the list and pulls the host's input into it; returns the pull's status.
    OSStatus pullInput (AudioUnitRenderActionFlags& actionFlags, const AudioTimeStamp& timestamp,
                        AUAudioFrameCount frameCount, std::int64_t inputBusNumber,
                        const AURenderPullInputBlock& pullInputBlock) noexcept;

    const std::shared_ptr<AUAudioUnitBus>& bus() const noexcept { return inputBus; }
    AUAudioFrameCount maxFrames() const noexcept { return frameCapacity; }
    const AudioBufferList& originalAudioBufferList() const noexcept { return originalList; }
    AudioBufferList& mutableAudioBufferList() noexcept { return mutableList; }

private:
    std::shared_ptr<AUAudioUnitBus> inputBus;
    AUAudioFrameCount frameCapacity = 0;
    std::vector<std::vector<float>> pcmBuffer;
    AudioBufferList originalList;
    AudioBufferList mutableList;
};

} // namespace qv
