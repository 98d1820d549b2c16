/*
 * Decides whether a function with a given name and parameter types has the same signature as a
 * GLSL built-in in the table. redefinesBuiltIn tries the rows with that name in turn, and matches
 * checks the types against the row's pattern letter by letter. Types are compared as exact
 * spellings, without GLSL's implicit conversions.
 */
#include "render/isf/GLSLBuiltInSignatures.h"

#include <array>

namespace qv {

namespace {

// A parameter pattern: 'G' any one float genType used the same throughout, 'F' float,
// 'I' any one int genType used the same throughout, 'i' int, '3' vec3.
struct Signature
{
    std::string_view name;
    std::string_view parameters;
};

// Each overload has its own row, so a name may appear several times.
constexpr auto signatures = std::to_array<Signature> ({
    { "radians", "G" }, { "degrees", "G" }, { "sin", "G" }, { "cos", "G" }, { "tan", "G" },
    { "asin", "G" }, { "acos", "G" }, { "atan", "G" }, { "atan", "GG" }, { "sinh", "G" },
    { "cosh", "G" }, { "tanh", "G" }, { "asinh", "G" }, { "acosh", "G" }, { "atanh", "G" },
    { "pow", "GG" }, { "exp", "G" }, { "log", "G" }, { "exp2", "G" }, { "log2", "G" },
    { "sqrt", "G" }, { "inversesqrt", "G" }, { "abs", "G" }, { "abs", "I" }, { "sign", "G" },
    { "sign", "I" }, { "floor", "G" }, { "trunc", "G" }, { "round", "G" }, { "roundEven", "G" },
    { "ceil", "G" }, { "fract", "G" }, { "mod", "GG" }, { "mod", "GF" }, { "min", "GG" },
    { "min", "GF" }, { "min", "II" }, { "min", "Ii" }, { "max", "GG" }, { "max", "GF" },
    { "max", "II" }, { "max", "Ii" }, { "clamp", "GGG" }, { "clamp", "GFF" }, { "clamp", "III" },
    { "clamp", "Iii" }, { "mix", "GGG" }, { "mix", "GGF" }, { "step", "GG" }, { "step", "FG" },
    { "smoothstep", "GGG" }, { "smoothstep", "FFG" }, { "length", "G" }, { "distance", "GG" },
    { "dot", "GG" }, { "cross", "33" }, { "normalize", "G" }, { "faceforward", "GGG" },
    { "reflect", "GG" }, { "refract", "GGF" },
});

bool isFloatGenType (std::string_view type) noexcept
{
    return type == "float" || type == "vec2" || type == "vec3" || type == "vec4";
}

bool isIntGenType (std::string_view type) noexcept
{
    return type == "int" || type == "ivec2" || type == "ivec3" || type == "ivec4";
}

bool matches (std::string_view pattern, const std::vector<std::string>& types)
{
    // Beyond rejecting other arities, this keeps pattern[i] in range below.
    if (pattern.size() != types.size())
        return false;
    // Empty until the first 'G' or 'I' fixes the type that later ones must repeat. For vec3 and
    // float, "GG" fails because the second type differs from vec3, while "GF" matches.
    std::string_view floatType, intType;
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        const std::string_view type = types[i];
        switch (pattern[i])
        {
            case 'G':
                if (! isFloatGenType (type) || (! floatType.empty() && floatType != type))
                    return false;
                floatType = type;
                break;
            case 'I':
                if (! isIntGenType (type) || (! intType.empty() && intType != type))
                    return false;
                intType = type;
                break;
            case 'F':
                if (type != "float")
                    return false;
                break;
            case 'i':
                if (type != "int")
                    return false;
                break;
            case '3':
                if (type != "vec3")
                    return false;
                break;
            default:
                // An unknown letter matches nothing.
                return false;
        }
    }
    return true;
}

} // namespace

// A built-in's name with other parameter types gives false. For max with ivec2 and int, the rows
// "GG", "GF" and "II" fail and "Ii" matches; pow with float and int matches no row.
bool redefinesBuiltIn (std::string_view name, const std::vector<std::string>& parameterTypes)
{
    for (const auto& signature : signatures)
        if (signature.name == name && matches (signature.parameters, parameterTypes))
            return true;
    return false;
}

} // namespace qv
