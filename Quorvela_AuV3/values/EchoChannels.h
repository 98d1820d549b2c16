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

    // Runs once, on the thread of the first read after it is set: the OSC input starts listening
    // when something first follows a channel. It must only hand the start on, never wait.
    using FirstReadHook = void (*)();

    static EchoChannels& shared();

    // The stored value of the channel; none for a channel outside 0 to 16.
    std::optional<float> value (std::int64_t channel) const noexcept;

    // Stores a received value; a channel outside 0 to 16, or a value that is not finite, is ignored.
    void setValue (std::int64_t channel, float newValue) noexcept;

    void setFirstReadHook (FirstReadHook hook) noexcept { firstRead.store (hook, std::memory_order_release); }

private:
    std::array<std::atomic<float>, channelCount> channels {};
    mutable std::atomic<FirstReadHook> firstRead { nullptr };
};

} // namespace qv
