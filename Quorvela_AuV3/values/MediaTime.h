#pragma once

#include "platform/coding/JsonSchema.h"

#include <cstdint>

namespace qv {

// A rational media time: value / timescale seconds, with flags and an epoch, as media
// frameworks carry clip lengths and positions; zero seconds (0 at timescale 1, valid) by
// default. A plain value; any thread.
struct MediaTime
{
    // The flag of a time that holds a number.
    static constexpr std::uint32_t validFlag = 1u;

    std::int64_t value = 0;
    std::int32_t timescale = 1;
    std::uint32_t flags = validFlag;
    std::int64_t epoch = 0;

    // The time in seconds; 0 for a time without a positive timescale, which has none.
    double seconds() const noexcept;

    bool operator== (const MediaTime&) const = default;
};

} // namespace qv

// {"value", "timescale", "flags", "epoch"}, all required; written and read back it is equal.
template <>
struct qv::JsonSchema<qv::MediaTime>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for MediaTime";
    static constexpr auto keys = std::tuple {
        key ("value", &MediaTime::value),
        key ("timescale", &MediaTime::timescale),
        key ("flags", &MediaTime::flags),
        key ("epoch", &MediaTime::epoch),
    };
};
