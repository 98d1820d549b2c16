#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>

namespace qv {

// The waveform shape of an LFO. Coded as its integer raw value. A plain value; any thread.
enum class LFOType : int
{
    sine = 0,
    ramp,
    triangle,
    square,
    sampleHold,
    smoothsquare,
    staircase,
    bounce,
    pulse
};

} // namespace qv

// Any integer outside 0..8 fails to decode.
template <>
struct qv::JsonEnumCases<qv::LFOType>
{
    static constexpr std::string_view typeName = "LFOType";
    static constexpr bool rawInteger = true;
    static constexpr std::array<EnumCase<LFOType>, 9> cases { {
        { LFOType::sine,         "sine" },
        { LFOType::ramp,         "ramp" },
        { LFOType::triangle,     "triangle" },
        { LFOType::square,       "square" },
        { LFOType::sampleHold,   "sampleHold" },
        { LFOType::smoothsquare, "smoothsquare" },
        { LFOType::staircase,    "staircase" },
        { LFOType::bounce,       "bounce" },
        { LFOType::pulse,        "pulse" },
    } };
};
