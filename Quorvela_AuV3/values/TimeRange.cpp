/*
 * Guards three values with one mutex that each getter and setter here holds for a single copy. No
 * reader sees a half-written value, but another thread may write between two calls.
 */
#include "values/TimeRange.h"

namespace qv {

TimeRange::TimeRange() = default;

MediaTime TimeRange::maxDuration() const
{
    const std::lock_guard lock (mutex);
    // The return value is copied before the guard unlocks.
    return fullLength;
}

void TimeRange::setMaxDuration (const MediaTime& newDuration)
{
    const std::lock_guard lock (mutex);
    fullLength = newDuration;
}

MediaTime TimeRange::insertAt() const
{
    const std::lock_guard lock (mutex);
    return insertion;
}

void TimeRange::setInsertAt (const MediaTime& newInsertAt)
{
    const std::lock_guard lock (mutex);
    insertion = newInsertAt;
}

MediaTimeRange TimeRange::range() const
{
    const std::lock_guard lock (mutex);
    return playedRange;
}

void TimeRange::setRange (const MediaTimeRange& newRange)
{
    const std::lock_guard lock (mutex);
    playedRange = newRange;
}

} // namespace qv
