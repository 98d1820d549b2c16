#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>

namespace qv {

// The quality offered for recordings.
enum class RecordQuality : int
{
    low = 1,
    mid = 2,
    high = 3
};

} // namespace qv

// Coded as the raw integer 1, 2 or 3.
template <>
struct qv::JsonEnumCases<qv::RecordQuality>
{
    static constexpr std::string_view typeName = "RecordQuality";
    static constexpr bool rawInteger = true;
    static constexpr std::array cases {
        EnumCase<RecordQuality> { RecordQuality::low, "low" },
        EnumCase<RecordQuality> { RecordQuality::mid, "mid" },
        EnumCase<RecordQuality> { RecordQuality::high, "high" },
    };
};
