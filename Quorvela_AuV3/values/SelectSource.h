#pragma once

#include "platform/coding/EnumCoding.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A named list of option labels that a select value without its own options takes.
// A plain value; any thread.
enum class SelectSource
{
    renderSizes,
    aspectRatios,
    timeMultipliers
};

// The option labels of a source, in order: the size-preset labels, the aspect-ratio labels, or
// the multiplier picker's labels without their padding.
std::vector<std::string> values (SelectSource source);

} // namespace qv

// Coded as its raw value, the case name.
template <>
struct qv::JsonEnumCases<qv::SelectSource>
{
    static constexpr std::string_view typeName = "SelectSource";
    static constexpr std::array<EnumCase<SelectSource>, 3> cases { {
        { SelectSource::renderSizes,     "renderSizes" },
        { SelectSource::aspectRatios,    "aspectRatios" },
        { SelectSource::timeMultipliers, "timeMultipliers" },
    } };
};
