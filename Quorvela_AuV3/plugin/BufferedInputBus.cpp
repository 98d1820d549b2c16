/*
 * Owns the memory that the host's input is pulled into, with one float vector per channel. init()
 * must come first, as allocation reads the channel count from the bus. originalList keeps the true
 * pointers and sizes, while mutableList is the working copy handed to the pull and reset before
 * each one.
 */
#include "plugin/BufferedInputBus.h"

#include <algorithm>

namespace qv {

void BufferedInputBus::init (const AudioFormat& format, std::uint32_t maximumChannelCount)
{
    frameCapacity = 0;
    pcmBuffer.clear();
    originalList = {};
    mutableList = {};
    inputBus = std::make_shared<AUAudioUnitBus> (format);
    inputBus->setMaximumChannelCount (maximumChannelCount);
}

void BufferedInputBus::allocateRenderResources (AUAudioFrameCount frames)
{
    frameCapacity = frames;
    // The list has a fixed number of buffer slots, so channels beyond its capacity get no memory.
    const auto channels = std::min (inputBus->format().channelCount, AudioBufferList::capacity);
    pcmBuffer.assign (channels, std::vector<float> (frames, 0.0f));

    originalList = {};
    originalList.numberBuffers = channels;
    for (std::uint32_t channel = 0; channel < channels; ++channel)
        originalList.buffers[channel] = { 1, static_cast<std::uint32_t> (frames * sizeof (float)), pcmBuffer[channel].data() };
    mutableList = originalList;
}

void BufferedInputBus::prepareInputBufferList (AUAudioFrameCount frameCount) noexcept
{
    const auto byteSize = static_cast<std::uint32_t> (std::min (frameCapacity, frameCount) * sizeof (float));
    mutableList.numberBuffers = originalList.numberBuffers;
    for (std::uint32_t index = 0; index < originalList.numberBuffers; ++index)
    {
        mutableList.buffers[index].numberChannels = originalList.buffers[index].numberChannels;
        // The pull gets the list by mutable reference and may change its pointers, so they are
        // restored from the original each time.
        mutableList.buffers[index].data = originalList.buffers[index].data;
        mutableList.buffers[index].dataByteSize = byteSize;
    }
}

OSStatus BufferedInputBus::pullInput (AudioUnitRenderActionFlags&, const AudioTimeStamp& timestamp,
                                      AUAudioFrameCount frameCount, std::int64_t inputBusNumber,
                                      const AURenderPullInputBlock& pullInputBlock) noexcept
{
    prepareInputBufferList (frameCount);
    // The pull gets flags of its own, so whatever it sets does not reach the caller's flags.
    AudioUnitRenderActionFlags pullFlags = 0;
    return pullInputBlock (pullFlags, timestamp, frameCount, inputBusNumber, mutableList);
}

} // namespace qv
