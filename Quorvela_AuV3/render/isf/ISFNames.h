#pragma once

#include <string_view>

namespace qv {

// Rules for the names a shader header gives its inputs, targets and imported images: each
// becomes a GLSL identifier in the generated source, so it must be one and must not take a
// name the runtime or GLSL itself reserves. Pure functions; any thread.

// [A-Za-z_][A-Za-z0-9_]*, at most maxIdentifierLength characters.
bool isGLSLIdentifier (std::string_view name) noexcept;
inline constexpr std::size_t maxIdentifierLength = 128;

// GLSL keywords the shader's own code uses as syntax (types, qualifiers, control flow), names
// starting "gl_" or holding "__", and the names of the runtime's own built-ins (TIME,
// RENDERSIZE, isf_FragNormCoord …).
bool isReservedName (std::string_view name) noexcept;

// Names of GLSL built-in functions.
bool isBuiltInFunctionName (std::string_view name) noexcept;

// Names a shader may give an input but the generated source cannot use as they are: built-in
// functions (a bool input called "inverse") and words later GLSL versions reserve ("sample",
// "input"). Such uniforms are renamed in the generated source.
bool needsRenaming (std::string_view name) noexcept;

} // namespace qv
