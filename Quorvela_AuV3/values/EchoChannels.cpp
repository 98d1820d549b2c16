/*
 * Holds one process-wide table of atomic channel values, whose first read can also start the
 * source that fills it.
 */
#include "values/EchoChannels.h"

#include "platform/NoDestructor.h"

#include <cmath>

namespace qv {

EchoChannels& EchoChannels::shared()
{
    static NoDestructor<EchoChannels> store ([] { return EchoChannels {}; });
    return store.get();
}

std::optional<float> EchoChannels::value (std::int64_t channel) const noexcept
{
    // The plain load spares later reads the costlier exchange, which hands the hook to one reader
    // even when two threads race. It precedes the range check, so an invalid channel triggers the
    // hook too.
    if (firstRead.load (std::memory_order_relaxed) != nullptr)
        if (const auto hook = firstRead.exchange (nullptr, std::memory_order_acq_rel))
            hook();
    if (channel < 0 || channel >= channelCount)
        return std::nullopt;
    return channels[static_cast<std::size_t> (channel)].load (std::memory_order_relaxed);
}

void EchoChannels::setValue (std::int64_t channel, float newValue) noexcept
{
    if (channel >= 0 && channel < channelCount && std::isfinite (newValue))
        channels[static_cast<std::size_t> (channel)].store (newValue, std::memory_order_relaxed);
}

} // namespace qv
