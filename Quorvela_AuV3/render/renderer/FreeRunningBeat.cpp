#include "render/renderer/FreeRunningBeat.h"

#include <chrono>

namespace qv {

std::uint64_t hostTimeNow() noexcept
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t> (std::chrono::duration_cast<std::chrono::nanoseconds> (sinceEpoch).count());
}

FreeRunningBeat::FreeRunningBeat (double tempoInBPM) noexcept
    : beatsPerMinute (tempoInBPM), origin (hostTimeNow())
{
}

double FreeRunningBeat::beatAtTime (std::uint64_t hostTime, double) const
{
    // Signed, so a host time taken before construction gives a negative beat, not a huge one.
    const auto elapsed = static_cast<double> (static_cast<std::int64_t> (hostTime - origin));
    return elapsed / 1.0e9 * beatsPerMinute / 60.0;
}

} // namespace qv
