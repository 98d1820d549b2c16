#pragma once

#include "platform/coding/EnumCoding.h"

#include <cstdint>

namespace qv {

// The kind of shader input a parameter stands for; stored as its integer raw value.
enum class ParameterType : std::int64_t
{
    float_ = 0,
    color = 1,
    bool_ = 2,
    // Read from files only; the factory makes no parameter of this kind.
    master = 3,
    // Read from files only.
    text = 4,
    select = 5,
    texture = 6
};

// A single integer; one that names no kind is a data-corruption error.
template <>
struct JsonEnumCases<ParameterType>
{
    static constexpr std::string_view typeName = "ParameterType";
    static constexpr bool rawInteger = true;
    static constexpr std::array cases {
        EnumCase<ParameterType> { ParameterType::float_, "float" },
        EnumCase<ParameterType> { ParameterType::color, "color" },
        EnumCase<ParameterType> { ParameterType::bool_, "bool" },
        EnumCase<ParameterType> { ParameterType::master, "master" },
        EnumCase<ParameterType> { ParameterType::text, "text" },
        EnumCase<ParameterType> { ParameterType::select, "select" },
        EnumCase<ParameterType> { ParameterType::texture, "texture" },
    };
};

} // namespace qv
