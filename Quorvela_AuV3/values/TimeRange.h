#pragma once

#include "platform/coding/JsonSchema.h"
#include "platform/coding/Uuid.h"
#include "values/MediaTimeRange.h"

#include <mutex>

namespace qv {

// Which part of a media clip plays: the media's full length, the clip's insertion point and the
// chosen range. Owned by its clip; thread-safe, since the clip's duration job sets maxDuration
// from a worker thread while the views read and set the range on the main thread.
class TimeRange
{
public:
    // A new id; every time zero.
    TimeRange();

    TimeRange (const TimeRange&) = delete;
    TimeRange& operator= (const TimeRange&) = delete;

    // New for every time range, decoded ones included: it is not read back.
    const Uuid& id() const noexcept { return identity; }

    // The full length of the clip's media.
    MediaTime maxDuration() const;
    void setMaxDuration (const MediaTime& newDuration);

    // The clip's insertion point; stored and coded, read by nothing else.
    MediaTime insertAt() const;
    void setInsertAt (const MediaTime& newInsertAt);

    // The part of the media that plays.
    MediaTimeRange range() const;
    void setRange (const MediaTimeRange& newRange);

private:
    const Uuid identity = Uuid::random();
    mutable std::mutex mutex;
    MediaTime fullLength;
    MediaTime insertion;
    MediaTimeRange playedRange;
};

} // namespace qv

// {"id", "max_duration", "range", "insert_at"}; the id is written but never read. Failures print
// "Timerange Error <error>" and throw "Wrong type for Timerange".
template <>
struct qv::JsonSchema<qv::TimeRange>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Timerange";
    static constexpr std::string_view consoleTag = "Timerange Error";
    static constexpr auto keys = std::tuple {
        writeOnlyKey ("id", [] (const TimeRange& range) { return range.id(); }),
        key ("max_duration", [] (const TimeRange& range) { return range.maxDuration(); },
             [] (TimeRange& range, const MediaTime& time) { range.setMaxDuration (time); }),
        key ("range", [] (const TimeRange& range) { return range.range(); },
             [] (TimeRange& range, const MediaTimeRange& played) { range.setRange (played); }),
        key ("insert_at", [] (const TimeRange& range) { return range.insertAt(); },
             [] (TimeRange& range, const MediaTime& time) { range.setInsertAt (time); }),
    };
};
