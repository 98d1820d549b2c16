#pragma once

#include "values/BeatSource.h"

#include <cstdint>

namespace qv {

// The host time the renderers ask a beat source about: nanoseconds of the steady clock.
std::uint64_t hostTimeNow() noexcept;

// A beat that runs on its own at a fixed tempo from the moment it is made, counted on the steady
// clock. The renderers fall back to it while no session clock is given to them, so the project
// clock still moves. Immutable; read from any thread.
class FreeRunningBeat final : public BeatSource
{
public:
    static constexpr double defaultTempo = 120.0;

    explicit FreeRunningBeat (double tempoInBPM = defaultTempo) noexcept;

    // Beats since construction at the tempo; the quantum does not change a free-running count.
    double beatAtTime (std::uint64_t hostTime, double quantum) const override;
    double tempo() const override { return beatsPerMinute; }

private:
    double beatsPerMinute;
    std::uint64_t origin;
};

} // namespace qv
