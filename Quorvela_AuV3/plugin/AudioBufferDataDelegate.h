#pragma once

#include <cstddef>
#include <span>

namespace qv {

// Receives each render cycle's first input channel as bytes of 32-bit float samples. Called
// on the thread that drains the unit's audio tap, never on the audio thread.
class AudioBufferDataDelegate
{
public:
    virtual ~AudioBufferDataDelegate() = default;
    virtual void didReceiveAudioBufferData (std::span<const std::byte> data) = 0;
};

} // namespace qv
