#include "values/EchoChannels.h"

#include "platform/NoDestructor.h"
namespace qv {

EchoChannels& EchoChannels::shared()
{
    static NoDestructor<EchoChannels> store ([] { return EchoChannels {}; });
    return store.get();
}

std::optional<float> EchoChannels::value (std::int64_t channel) const noexcept
{
    if (channel < 0 || channel >= channelCount)
        return std::nullopt;
    return channels[static_cast<std::size_t> (channel)].load (std::memory_order_relaxed);
}

void EchoChannels::setValue (std::int64_t channel, float newValue) noexcept
{
    if (channel >= 0 && channel < channelCount)
        channels[static_cast<std::size_t> (channel)].store (newValue, std::memory_order_relaxed);
}

} // namespace qv
