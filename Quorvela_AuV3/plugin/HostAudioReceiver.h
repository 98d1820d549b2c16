#pragma once

#include <cstddef>
#include <span>

namespace qv {

// The audio analyser's entry for the host's audio: one render cycle's first input channel as
// bytes of 32-bit float samples, with the unit's sample rate. It stores them for the next
// render tick and returns at once; it cannot fail.
class HostAudioReceiver
{
public:
    virtual ~HostAudioReceiver() = default;
    virtual void receiveHostAudio (std::span<const std::byte> samples, float sampleRate) = 0;
};

} // namespace qv
