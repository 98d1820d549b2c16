#pragma once

#include "values/ISFInputDescription.h"

#include <optional>
#include <string_view>

namespace qv::tools {

// A --set value read for an input's kind: true/false/1/0 for Booleans and events, a whole number
// for a long, a number for a float, "x,y" for a point, "r,g,b[,a]" for a colour. None when the
// text does not fit the kind or the input takes images.
std::optional<ISFValue> parseInputValue (ISFInputType type, std::string_view text);

} // namespace qv::tools
