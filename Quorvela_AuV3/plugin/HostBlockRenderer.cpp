/*
 * Feeds a host block of any length through the unit's render block in cycles the unit accepts.
 * prepare() must fetch the render block first; process() then cuts the block up, and renderCycle()
 * builds the event list, input pull and output list for each piece. sampleTime runs on across
 * cycles and calls, giving the unit a continuous timeline.
 */
#include "plugin/HostBlockRenderer.h"

#include <algorithm>
#include <cstring>

namespace qv {

HostBlockRenderer::HostBlockRenderer (Quorvela_AuV3AudioUnit& audioUnit)
    : unit (audioUnit)
{
}

void HostBlockRenderer::prepare()
{
    renderBlock = unit.internalRenderBlock();
}

OSStatus HostBlockRenderer::process (std::span<float* const> channels, std::uint32_t frameCount,
                                     std::span<const HostMidiEvent> midi) noexcept
{
    if (! renderBlock)
        return AudioUnitStatus::uninitialized;

    // A limit of zero would leave the loop below stuck at the same offset, hence at least one
    // frame.
    const auto cycleLimit = std::max<std::uint32_t> (1, unit.maximumFramesToRender());
    OSStatus firstFailure = AudioUnitStatus::noErr;
    // A block of 1000 frames with a limit of 512 becomes cycles of 512 and 488.
    for (std::uint32_t offset = 0; offset < frameCount; offset += cycleLimit)
    {
        const auto frames = std::min (cycleLimit, frameCount - offset);
        const auto status = renderCycle (channels, offset, frames, midi);
        // The first failure is what the caller gets, but the remaining cycles are still rendered.
        if (status != AudioUnitStatus::noErr && firstFailure == AudioUnitStatus::noErr)
            firstFailure = status;
    }
    return firstFailure;
}

OSStatus HostBlockRenderer::renderCycle (std::span<float* const> channels, std::uint32_t offset, std::uint32_t frames,
                                         std::span<const HostMidiEvent> midi) noexcept
{
    // The MIDI of this cycle as a linked list of render events, in time order.
    std::size_t eventCount = 0;
    for (const auto& message : midi)
    {
        // Keeps only messages inside this cycle: at offset 512 with 488 frames, positions 512 to
        // 999. Messages beyond the fixed event storage are left out, which avoids allocating here.
        // Links follow the order of the span, so it has to be sorted by position already.
        if (message.samplePosition < static_cast<std::int32_t> (offset)
            || message.samplePosition >= static_cast<std::int32_t> (offset + frames) || eventCount == events.size())
            continue;
        auto& event = events[eventCount];
        // sampleTime already includes the earlier cycles, so the offset is taken off again. For a
        // block starting at 10000, a message at 600 in the cycle at offset 512 gets 10512 + 600 -
        // 512 = 10600.
        event.eventSampleTime = static_cast<AUEventSampleTime> (sampleTime) + message.samplePosition - offset;
        event.eventType = AURenderEventType::midi;
        event.midiData = message.bytes;
        event.next = nullptr;
        if (eventCount > 0)
            events[eventCount - 1].next = &event;
        ++eventCount;
    }

    // The host's block is the input: the pull copies it into the unit's input buffers.
    auto pull = [channels, offset] (AudioUnitRenderActionFlags&, const AudioTimeStamp&, AUAudioFrameCount count,
                                    std::int64_t, AudioBufferList& input) -> OSStatus
    {
        for (std::uint32_t index = 0; index < input.numberBuffers; ++index)
        {
            auto* destination = static_cast<float*> (input.buffers[index].data);
            // Input channels the host did not supply are filled with silence, so no old samples
            // remain in them.
            if (index < channels.size())
                std::memcpy (destination, channels[index] + offset, count * sizeof (float));
            else
                std::fill_n (destination, count, 0.0f);
        }
        return AudioUnitStatus::noErr;
    };
    const AURenderPullInputBlock pullInput (pull);

    AudioBufferList output;
    output.numberBuffers = static_cast<std::uint32_t> (std::min<std::size_t> (channels.size(), AudioBufferList::capacity));
    // Output points into the same host channels that the pull reads from, so the block is replaced
    // in place.
    for (std::uint32_t index = 0; index < output.numberBuffers; ++index)
        output.buffers[index] = { 1, static_cast<std::uint32_t> (frames * sizeof (float)), channels[index] + offset };

    AudioUnitRenderActionFlags flags = 0;
    const AudioTimeStamp timestamp { sampleTime, 0 };
    const auto status = renderBlock (flags, timestamp, frames, 0, output, eventCount > 0 ? events.data() : nullptr, &pullInput);
    // Advances even when the cycle failed, so later cycles keep their place in time.
    sampleTime += frames;
    return status;
}

} // namespace qv
