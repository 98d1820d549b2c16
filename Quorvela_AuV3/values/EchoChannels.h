#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace qv {

// The values of the companion sender's echo channels 0 to 16, as the OSC input last received
// them; every channel starts at 0. One store per process, since the OSC input port is one per
// process. Thread-safe and lock-free: the OSC input writes, the render thread reads each frame.
class EchoChannels
{
public:
    static constexpr std::int64_t channelCount = 17;

    static EchoChannels& shared();

    // The stored value of the channel; none for a channel outside 0 to 16.
    std::optional<float> value (std::int64_t channel) const noexcept;

    // Stores a received value; a channel outside 0 to 16 is ignored.
    void setValue (std::int64_t channel, float newValue) noexcept;

private:
    std::array<std::atomic<float>, channelCount> channels {};
};

} // namespace qv
