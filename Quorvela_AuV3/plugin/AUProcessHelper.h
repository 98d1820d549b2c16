#pragma once

#include "platform/audiounit/AudioTypes.h"

#include <algorithm>
#include <vector>

namespace qv {

// Splits one render cycle at the sample times of its render events: the kernel processes the
// frames up to each event, then handles the events due by then. Made when render resources
// are allocated, used on the audio thread only; it never allocates while rendering.
template <class Kernel>
class AUProcessHelper
{
public:
    AUProcessHelper (Kernel& processingKernel, std::uint32_t inputChannelCount, std::uint32_t outputChannelCount)
        : kernel (processingKernel), inputBuffers (inputChannelCount, nullptr), outputBuffers (outputChannelCount, nullptr)
    {
    }

    void processWithEvents (const AudioBufferList& inBufferList, AudioBufferList& outBufferList,
                            const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount,
                            const AURenderEvent* events) noexcept
    {
        if (frameCount == 0)
            return;

        auto now = static_cast<AUEventSampleTime> (timestamp.sampleTime);
        AUAudioFrameCount framesRemaining = frameCount;

        while (events != nullptr)
        {
            // An event after the cycle's end is clamped to it, so no segment runs past the buffers.
            const auto untilEvent = std::max<AUEventSampleTime> (0, events->eventSampleTime - now);
            const auto segment = static_cast<AUAudioFrameCount> (std::min<AUEventSampleTime> (untilEvent, framesRemaining));
            if (segment > 0)
            {
                processSegment (inBufferList, outBufferList, frameCount - framesRemaining, segment, now);
                now += segment;
                framesRemaining -= segment;
            }

            do
            {
                kernel.handleOneEvent (now, *events);
                events = events->next;
            } while (events != nullptr && events->eventSampleTime <= now);

            if (framesRemaining == 0)
                return;
        }

        processSegment (inBufferList, outBufferList, frameCount - framesRemaining, framesRemaining, now);
    }

private:
    void processSegment (const AudioBufferList& inBufferList, AudioBufferList& outBufferList,
                         AUAudioFrameCount offset, AUAudioFrameCount frames, AUEventSampleTime now) noexcept
    {
        aim (inputBuffers, inBufferList, offset);
        aim (outputBuffers, outBufferList, offset);
        kernel.process (inputBuffers, outputBuffers, now, frames);
    }

    // Points each channel at its buffer plus the offset; a channel the list lacks gets none.
    template <class Sample>
    static void aim (std::vector<Sample*>& channels, const AudioBufferList& list, AUAudioFrameCount offset) noexcept
    {
        for (std::size_t channel = 0; channel < channels.size(); ++channel)
        {
            auto* data = channel < list.numberBuffers ? static_cast<Sample*> (list.buffers[channel].data) : nullptr;
            channels[channel] = data != nullptr ? data + offset : nullptr;
        }
    }

    Kernel& kernel;
    std::vector<const float*> inputBuffers;
    std::vector<float*> outputBuffers;
};

} // namespace qv
