#pragma once

#include "platform/coding/EnumCoding.h"

namespace qv {

// Whether a chain item is a source layer or an effect over what lies below it.
enum class EffectType
{
    layer,
    effect
};

} // namespace qv

// Coded as its raw value; any other string fails.
template <>
struct qv::JsonEnumCases<qv::EffectType>
{
    static constexpr std::string_view typeName = "EffectType";
    static constexpr std::array cases {
        qv::EnumCase<qv::EffectType> { qv::EffectType::layer, "layer" },
        qv::EnumCase<qv::EffectType> { qv::EffectType::effect, "effect" },
    };
};
