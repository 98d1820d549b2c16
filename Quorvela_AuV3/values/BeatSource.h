#pragma once

#include <cstdint>

namespace qv {

// Where the beat comes from: the Link session in the plug-in, a scripted source in tests.
// Implementations are read on the render thread and must be safe to read there.
class BeatSource
{
public:
    virtual ~BeatSource() = default;

    // The beat position at the host time, for the given quantum (beats per phase cycle).
    virtual double beatAtTime (std::uint64_t hostTime, double quantum) const = 0;
    // Beats per minute.
    virtual double tempo() const = 0;
};

} // namespace qv
