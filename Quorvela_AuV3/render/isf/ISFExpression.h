#pragma once

#include "platform/FunctionRef.h"
#include "render/isf/ISFError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A pass size expression from a shader header ("$WIDTH/2.0", "max(floor($HEIGHT*0.25),1.0)").
// Numbers, + - * / % ^, parentheses, $variables and a fixed set of maths functions; parsed once,
// evaluated every frame. The text is untrusted, so its length, its node count and its nesting
// are bounded when it is parsed. Immutable after parsing; any thread.
class ISFExpression
{
public:
    static constexpr std::size_t maxLength = 512;
    static constexpr int maxDepth = 32;
    static constexpr std::size_t maxNodes = 256;

    // The constant 0.
    ISFExpression();

    // Parses the text. A $name for which isKnownVariable says false is an error, as are unknown
    // functions, wrong argument counts and anything beyond the bounds.
    static ISFResult<ISFExpression> parse (std::string_view text, FunctionRef<bool (std::string_view)> isKnownVariable);

    static ISFExpression constant (double value);

    // The value with each $name read through the callback (given without the $).
    double evaluate (FunctionRef<double (std::string_view)> variable) const;

    // The source text (for a constant, the number written out).
    const std::string& text() const noexcept { return source; }

    // The variable names the expression reads, each once.
    const std::vector<std::string>& variables() const noexcept { return names; }

private:
    friend class ISFExpressionParser;

    enum class Kind : std::uint8_t
    {
        number,
        variable,
        negate,
        add,
        subtract,
        multiply,
        divide,
        modulo,
        power,
        function
    };

    struct Node
    {
        Kind kind = Kind::number;
        double number = 0.0;
        // variable: index into names; function: index into the function table.
        std::uint32_t index = 0;
        // Operands: indices into arguments, from firstArgument, argumentCount of them.
        std::uint32_t firstArgument = 0;
        std::uint32_t argumentCount = 0;
    };

    double evaluateNode (std::uint32_t node, FunctionRef<double (std::string_view)> variable) const;

    std::string source;
    std::vector<Node> nodes;
    std::vector<std::uint32_t> arguments;
    std::vector<std::string> names;
    std::uint32_t root = 0;
};

} // namespace qv
