/*
 * Sorts candidate names by whether generated GLSL can declare them: one test checks spelling, one
 * finds names that are taken outright, and two find names that clash with built-in functions or
 * later reserved words. The tests share constant word tables and keep no other state, so they can
 * be called in any order. They do not call one another, so a caller needs several answers to judge
 * one name: "vec3" is spelled well and reserved, "sample" is spelled well and wants renaming, and
 * "speed" passes with neither objection.
 */
#include "render/isf/ISFNames.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qv {

namespace {

// GLSL keywords that shaders of this kind write as syntax: types, qualifiers, control flow. A
// name among them cannot be told apart from the keyword in the user's code.
constexpr auto glslKeywords = std::to_array<std::string_view> ({
    "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth",
    "noperspective", "break", "continue", "do", "for", "while", "switch", "case", "default", "if",
    "else", "in", "out", "inout", "float", "double", "int", "void", "bool", "true", "false",
    "invariant", "discard", "return", "mat2", "mat3", "mat4", "dmat2", "dmat3", "dmat4", "mat2x2",
    "mat2x3", "mat2x4", "dmat2x2", "dmat2x3", "dmat2x4", "mat3x2", "mat3x3", "mat3x4", "dmat3x2",
    "dmat3x3", "dmat3x4", "mat4x2", "mat4x3", "mat4x4", "dmat4x2", "dmat4x3", "dmat4x4", "vec2",
    "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "dvec2", "dvec3", "dvec4",
    "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump", "highp", "precision", "struct",
    "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow",
    "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow",
    "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube",
    "isampler1DArray", "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube",
    "usampler1DArray", "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect",
    "usampler2DRect", "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "sampler2DMS",
    "isampler2DMS", "usampler2DMS", "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray",
    "samplerCubeArray", "samplerCubeArrayShadow", "isamplerCubeArray", "usamplerCubeArray",
    "image1D", "iimage1D", "uimage1D", "image2D", "iimage2D", "uimage2D", "image3D", "iimage3D",
    "uimage3D", "image2DRect", "iimage2DRect", "uimage2DRect", "imageCube", "iimageCube",
    "uimageCube", "imageBuffer", "iimageBuffer", "uimageBuffer", "image1DArray", "iimage1DArray",
    "uimage1DArray", "image2DArray", "iimage2DArray", "uimage2DArray", "imageCubeArray",
    "iimageCubeArray", "uimageCubeArray", "image2DMS", "iimage2DMS", "uimage2DMS", "image2DMSArray",
    "iimage2DMSArray", "uimage2DMSArray", "atomic_uint",
});

// Words that later GLSL versions reserve or use only for features these shaders never touch.
// Plausible input names ("input", "sample", "filter", "buffer"), so they are renamed rather than
// refused.
constexpr auto glslReservedWords = std::to_array<std::string_view> ({
    "buffer", "shared", "coherent", "volatile", "restrict", "readonly", "writeonly", "patch",
    "sample", "subroutine", "precise", "common", "partition", "active", "asm", "class", "union",
    "enum", "typedef", "template", "this", "resource", "goto", "inline", "noinline", "public",
    "static", "extern", "external", "interface", "long", "short", "half", "fixed", "unsigned",
    "superp", "input", "output", "hvec2", "hvec3", "hvec4", "fvec2", "fvec3", "fvec4",
    "sampler3DRect", "filter", "sizeof", "cast", "namespace", "using",
});

// What the generated source declares itself, for every shader.
constexpr auto runtimeNames = std::to_array<std::string_view> ({
    "TIME", "TIMEDELTA", "FRAMEINDEX", "RENDERSIZE", "PASSINDEX", "DATE", "isf_FragNormCoord",
    "vv_FragNormCoord", "isf_vertShaderInit", "vv_vertShaderInit", "isf_FragColor", "isf_position",
    "IMG_PIXEL", "IMG_NORM_PIXEL", "IMG_SIZE",
});

// Kept apart from runtimeNames but searched together with it in isReservedName, so IMG_THIS_PIXEL
// is reported as reserved just as IMG_PIXEL is.
constexpr auto runtimeImageFunctions = std::to_array<std::string_view> ({
    "IMG_THIS_PIXEL", "IMG_THIS_NORM_PIXEL", "IMG_NORM_THIS_PIXEL",
});

// GLSL 4.50 built-in functions (texture and image functions included).
constexpr auto builtInFunctions = std::to_array<std::string_view> ({
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh",
    "asinh", "acosh", "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs",
    "sign", "floor", "trunc", "round", "roundEven", "ceil", "fract", "mod", "modf", "min", "max",
    "clamp", "mix", "step", "smoothstep", "isnan", "isinf", "floatBitsToInt", "floatBitsToUint",
    "intBitsToFloat", "uintBitsToFloat", "fma", "frexp", "ldexp", "packUnorm2x16", "packSnorm2x16",
    "packUnorm4x8", "packSnorm4x8", "unpackUnorm2x16", "unpackSnorm2x16", "unpackUnorm4x8",
    "unpackSnorm4x8", "packHalf2x16", "unpackHalf2x16", "packDouble2x32", "unpackDouble2x32",
    "length", "distance", "dot", "cross", "normalize", "ftransform", "faceforward", "reflect",
    "refract", "matrixCompMult", "outerProduct", "transpose", "determinant", "inverse",
    "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any",
    "all", "not", "uaddCarry", "usubBorrow", "umulExtended", "imulExtended", "bitfieldExtract",
    "bitfieldInsert", "bitfieldReverse", "bitCount", "findLSB", "findMSB", "textureSize",
    "textureQueryLod", "textureQueryLevels", "textureSamples", "texture", "textureProj",
    "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset",
    "textureLodOffset", "textureProjLod", "textureProjLodOffset", "textureGrad",
    "textureGradOffset", "textureProjGrad", "textureProjGradOffset", "textureGather",
    "textureGatherOffset", "textureGatherOffsets", "texture1D", "texture2D", "texture3D",
    "textureCube", "texture2DRect", "texture2DProj", "texture2DLod", "shadow2D", "atomicCounterIncrement",
    "atomicCounterDecrement", "atomicCounter", "atomicAdd", "atomicMin", "atomicMax", "atomicAnd",
    "atomicOr", "atomicXor", "atomicExchange", "atomicCompSwap", "imageSize", "imageSamples",
    "imageLoad", "imageStore", "imageAtomicAdd", "imageAtomicMin", "imageAtomicMax",
    "imageAtomicAnd", "imageAtomicOr", "imageAtomicXor", "imageAtomicExchange",
    "imageAtomicCompSwap", "dFdx", "dFdy", "dFdxFine", "dFdyFine", "dFdxCoarse", "dFdyCoarse",
    "fwidth", "fwidthFine", "fwidthCoarse", "interpolateAtCentroid", "interpolateAtSample",
    "interpolateAtOffset", "noise1", "noise2", "noise3", "noise4", "EmitVertex", "EndPrimitive",
    "barrier",
});

// Linear search, so the order of a table carries no meaning and a word can be added anywhere in
// it. The size is a template parameter because to_array gives each table its own array type.
// Nothing here allocates, which lets the callers stay noexcept.
template <std::size_t size>
bool contains (const std::array<std::string_view, size>& list, std::string_view name) noexcept
{
    // Whole names are compared and case counts: "TIME" matches the runtime table while "time" and
    // "TIMER" do not.
    return std::find (list.begin(), list.end(), name) != list.end();
}

} // namespace

// Judges spelling alone. "float" passes here, and it takes isReservedName to find that it is a
// keyword.
bool isGLSLIdentifier (std::string_view name) noexcept
{
    // The empty check has to come before name.front() below, which is undefined on an empty view.
    // The limit is inclusive: 128 characters pass, 129 fail.
    if (name.empty() || name.size() > maxIdentifierLength)
        return false;
    // Explicit ASCII ranges, so the answer does not depend on the locale as std::isalpha would.
    // The bytes of a UTF-8 letter such as "é" lie outside the ranges whether char is signed or
    // not, so such names are rejected.
    const auto isLetter = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    // A digit may not come first: "2x" fails here, while "x2" and "_2" go on.
    if (! isLetter (name.front()))
        return false;
    // The first character is tested a second time, which does no harm as a letter passes this
    // wider test too.
    return std::all_of (name.begin(), name.end(), [&] (char c) { return isLetter (c) || (c >= '0' && c <= '9'); });
}

// Says nothing about spelling or renaming: "2x" and "sample" both give false here, so the other
// tests are still needed before a name is used.
bool isReservedName (std::string_view name) noexcept
{
    // The two pattern rules cover families that no table could list: "gl_Position" is caught by
    // its prefix and "a__b" by the double underscore, wherever it stands. A single underscore is
    // fine, so "_a_b" passes both patterns. The tables are searched after these cheaper checks.
    return name.starts_with ("gl_") || name.find ("__") != std::string_view::npos
        || contains (glslKeywords, name) || contains (runtimeNames, name) || contains (runtimeImageFunctions, name);
}

// Narrower than needsRenaming, which also accepts the later reserved words: "mix" is true for
// both, "filter" is true for needsRenaming alone.
bool isBuiltInFunctionName (std::string_view name) noexcept
{
    // Matches the bare name and ignores overloads, since a GLSL function name is shared by all its
    // signatures.
    return contains (builtInFunctions, name);
}

// True means that the name is usable once it is replaced in the generated source, unlike the names
// isReservedName reports. A word added to glslReservedWords therefore becomes renamable, while one
// added to glslKeywords becomes reserved.
bool needsRenaming (std::string_view name) noexcept
{
    // "inverse" is found in the first table and "input" in the second; "speed" is in neither and
    // keeps its name.
    return contains (builtInFunctions, name) || contains (glslReservedWords, name);
}

} // namespace qv
