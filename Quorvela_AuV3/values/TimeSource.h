#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <string_view>

namespace qv {

// Which clock of the project's GlobalTime a modulator or an effect follows.
// A plain value; read and copied on any thread.
enum class TimeSource
{
    time,
    audioLow,
    audioHigh,
    audioLowStatic,
    audioHighStatic,
    timeConstant
};

// One row of the time-source table: the case, its JSON raw value and the picker's label.
// A compile-time constant; read from any thread.
struct TimeSourceCase
{
    TimeSource source;
    std::string_view rawValue;
    std::string_view label;
};

// Every time source in declaration order; encoding, decoding and the picker walk it.
inline constexpr std::array<TimeSourceCase, 6> timeSourceCases { {
    { TimeSource::time,            "time",            "Time" },
    { TimeSource::audioLow,        "audioLow",        "Audio Low" },
    { TimeSource::audioHigh,       "audioHigh",       "Audio High" },
    { TimeSource::audioLowStatic,  "audioLowStatic",  "Audio Low (Static)" },
    { TimeSource::audioHighStatic, "audioHighStatic", "Audio High (Static)" },
    { TimeSource::timeConstant,    "timeConstant",    "Time - Constant" },
} };

// The label the time-source picker shows.
std::string_view label (TimeSource source);

} // namespace qv

// Coded as its raw value, the case name.
template <>
struct qv::JsonEnumCases<qv::TimeSource>
{
    static constexpr std::string_view typeName = "TimeSource";
    static constexpr auto cases = [] {
        std::array<EnumCase<TimeSource>, timeSourceCases.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { timeSourceCases[i].source, timeSourceCases[i].rawValue };
        return rows;
    }();
};
