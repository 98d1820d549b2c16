#pragma once

#include "platform/coding/EnumCoding.h"
#include "values/BoolValue.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"
#include "values/SelectValue.h"
#include "values/TextValue.h"
#include "values/TextureValue.h"

#include <cstddef>
#include <memory>
#include <variant>

namespace qv {

// The value object a parameter owns, one kind per case. Consumers switch on the value, not on the
// parameter's type. Every case holds a non-null object.
using ParameterValue = std::variant<std::shared_ptr<BoolValue>, std::shared_ptr<FloatValue>,
                                    std::shared_ptr<ColorValue>, std::shared_ptr<TextValue>,
                                    std::shared_ptr<SelectValue>, std::shared_ptr<TextureValue>>;

// Hashes only the payload, not the case: a Boolean its id and state, a text its current text,
// a texture its id, the others as they hash themselves.
std::size_t hashValue (const ParameterValue& value) noexcept;

// {"<case>": {"_0": <payload>}} with the case names in the variant's order.
template <>
struct JsonTaggedCases<ParameterValue>
{
    static constexpr std::array<std::string_view, 6> names { "bool", "float", "color", "text", "select", "texture" };
};

} // namespace qv
