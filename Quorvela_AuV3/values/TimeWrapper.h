#pragma once

#include "values/TimeMultiplier.h"
#include "values/TimeSource.h"

namespace qv {

// The (time source, multiplier) pair that render code reads for effects, LFOs and sequencers.
// A plain value; owners keep it in a std::atomic so the render thread never sees half a change.
struct TimeWrapper
{
    TimeSource source = TimeSource::time;
    TimeMultiplier multiplier = TimeMultiplier::x16;

    bool operator== (const TimeWrapper&) const = default;
};

} // namespace qv
