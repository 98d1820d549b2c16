#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Whether a function of this name and these parameter types (type names only, in order) would
// redefine a GLSL built-in. Older GLSL let a shader replace built-ins; the core profile refuses
// it, while a new parameter list is a legal overload. Covers the common maths functions over
// float, vector and int types. Pure; any thread.
bool redefinesBuiltIn (std::string_view name, const std::vector<std::string>& parameterTypes);

} // namespace qv
