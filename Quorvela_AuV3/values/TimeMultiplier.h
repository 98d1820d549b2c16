#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The rate factor a consumer scales its clock by. The raw value is both the JSON form and the
// factor: F cycles of the 256-beat bar cycle per 64 bars. A plain value; any thread.
enum class TimeMultiplier : int
{
    skip1 = 3,
    x1 = 1,
    x2 = 2,
    x4 = 4,
    x8 = 8,
    x16 = 16,
    x32 = 32,
    x64 = 64,
    x128 = 128,
    x3 = 192, // three cycles per bar, between x128 and x256
    x256 = 256,
    x512 = 512,
    x1024 = 1024,
    x2048 = 2048
};

// One row of the multiplier table: the case, its case name, the label text, the width the
// label is padded to (0: never padded) and the picker's keyboard shortcut.
// A compile-time constant; read from any thread.
struct TimeMultiplierCase
{
    TimeMultiplier multiplier;
    std::string_view name;
    std::string_view text;
    std::size_t labelWidth;
    std::string_view key;
};

// Every multiplier in declaration order.
inline constexpr std::array<TimeMultiplierCase, 14> timeMultiplierCases { {
    { TimeMultiplier::skip1, "skip1", "N/A",     0,  "p" },
    { TimeMultiplier::x1,    "x1",    "64 Bars", 11, "1" },
    { TimeMultiplier::x2,    "x2",    "32 Bars", 11, "2" },
    { TimeMultiplier::x4,    "x4",    "16 Bars", 11, "3" },
    { TimeMultiplier::x8,    "x8",    "8 Bars",  11, "4" },
    { TimeMultiplier::x16,   "x16",   "4 Bars",  11, "5" },
    { TimeMultiplier::x32,   "x32",   "2 Bars",  11, "6" },
    { TimeMultiplier::x64,   "x64",   "1 Bar",   15, "7" },
    { TimeMultiplier::x128,  "x128",  "1/2",     15, "8" },
    { TimeMultiplier::x3,    "x3",    "1/3",     15, "9" },
    { TimeMultiplier::x256,  "x256",  "1/4",     15, "0" },
    { TimeMultiplier::x512,  "x512",  "1/8",     15, "q" },
    { TimeMultiplier::x1024, "x1024", "1/16",    15, "w" },
    { TimeMultiplier::x2048, "x2048", "1/32",    15, "e" },
} };

// Every case, in declaration order.
inline constexpr auto allTimeMultipliers = [] {
    std::array<TimeMultiplier, timeMultiplierCases.size()> cases {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = timeMultiplierCases[i].multiplier;
    return cases;
}();

// What the multiplier picker offers: every case but skip1, in declaration order.
inline constexpr auto timeMultiplierPickerCases = [] {
    std::array<TimeMultiplier, timeMultiplierCases.size() - 1> cases {};
    std::size_t next = 0;
    for (const auto& row : timeMultiplierCases)
        if (row.multiplier != TimeMultiplier::skip1)
            cases[next++] = row.multiplier;
    return cases;
}();

// The raw value as a 32-bit float.
float factor (TimeMultiplier multiplier);

// The label text padded with blanks to its column width; "N/A" stands alone.
std::string label (TimeMultiplier multiplier);

// The label text without padding.
std::string_view labelText (TimeMultiplier multiplier);

// The single-character shortcut of the case in the multiplier picker.
std::string_view keyEquivalent (TimeMultiplier multiplier);

} // namespace qv

// Coded as its integer raw value; any other integer fails.
template <>
struct qv::JsonEnumCases<qv::TimeMultiplier>
{
    static constexpr std::string_view typeName = "TimeMultiplier";
    static constexpr bool rawInteger = true;
    static constexpr auto cases = [] {
        std::array<EnumCase<TimeMultiplier>, timeMultiplierCases.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { timeMultiplierCases[i].multiplier, timeMultiplierCases[i].name };
        return rows;
    }();
};
