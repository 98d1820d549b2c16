#pragma once

#include "values/MediaTime.h"

namespace qv {

// A stretch of media time: where it starts and how long it lasts. A plain value; any thread.
struct MediaTimeRange
{
    MediaTime start;
    MediaTime duration;

    bool operator== (const MediaTimeRange&) const = default;
};

} // namespace qv

// {"start", "duration"}, both required; written and read back it is equal.
template <>
struct qv::JsonSchema<qv::MediaTimeRange>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for MediaTimeRange";
    static constexpr auto keys = std::tuple {
        key ("start", &MediaTimeRange::start),
        key ("duration", &MediaTimeRange::duration),
    };
};
