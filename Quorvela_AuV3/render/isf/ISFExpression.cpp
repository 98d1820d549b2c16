/*
 * Parses a size expression into a flat array of nodes and evaluates that array recursively. The
 * parser descends from sums through products, signs and powers to single values, and appends a
 * node only after its operands, so operand indices are smaller than the index of the node that
 * uses them. Operand lists share one arguments array, in which each node owns a contiguous run.
 * The first failure is kept and unwinds the descent as an empty index, which run turns into the
 * returned error. Evaluation makes no checks of its own and relies on the bounds and argument
 * counts enforced while parsing.
 */
#include "render/isf/ISFExpression.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace qv {

namespace {

struct FunctionInfo
{
    std::string_view name;
    std::uint32_t minArguments;
    std::uint32_t maxArguments;
};

// Upper bound on the arguments of any call. It also sizes the fixed array in evaluateNode, so
// parseCall must not let a longer list through.
constexpr std::uint32_t variadic = 16;

// The functions a size expression may call. The order matches applyFunction below.
constexpr std::array<FunctionInfo, 21> functions { {
    { "floor", 1, 1 }, { "ceil", 1, 1 },  { "round", 1, 1 }, { "trunc", 1, 1 }, { "abs", 1, 1 },
    { "sqrt", 1, 1 },  { "exp", 1, 1 },   { "log", 1, 1 },   { "ln", 1, 1 },    { "log2", 1, 1 },
    { "log10", 1, 1 }, { "sin", 1, 1 },   { "cos", 1, 1 },   { "tan", 1, 1 },   { "pow", 2, 2 },
    { "mod", 2, 2 },   { "atan2", 2, 2 }, { "min", 1, variadic }, { "max", 1, variadic },
    { "clamp", 3, 3 }, { "sign", 1, 1 },
} };

// The index is the position in functions, so inserting or moving a table entry means renumbering
// these cases. The array must hold as many values as the entry's minimum, because the fixed-count
// cases read them without looking at count.
double applyFunction (std::uint32_t index, const double* a, std::uint32_t count)
{
    switch (index)
    {
        case 0: return std::floor (a[0]);
        case 1: return std::ceil (a[0]);
        case 2: return std::round (a[0]);
        case 3: return std::trunc (a[0]);
        case 4: return std::fabs (a[0]);
        case 5: return std::sqrt (a[0]);
        case 6: return std::exp (a[0]);
        case 7: return std::log (a[0]);
        case 8: return std::log (a[0]);
        case 9: return std::log2 (a[0]);
        case 10: return std::log10 (a[0]);
        case 11: return std::sin (a[0]);
        case 12: return std::cos (a[0]);
        case 13: return std::tan (a[0]);
        case 14: return std::pow (a[0], a[1]);
        // The result takes the sign of the dividend: mod(-1, 4) is -1, not 3.
        case 15: return std::fmod (a[0], a[1]);
        case 16: return std::atan2 (a[0], a[1]);
        case 17:
        case 18:
        {
            double result = a[0];
            // fmin and fmax pass over a NaN when the other operand is a number, so one undefined
            // argument does not spoil the result.
            for (std::uint32_t i = 1; i < count; ++i)
                result = index == 17 ? std::fmin (result, a[i]) : std::fmax (result, a[i]);
            return result;
        }
        // Arguments are value, lower bound, upper bound: clamp(5, 0, 3) gives fmin(5, 3) = 3. If
        // the bounds are crossed, the upper one wins.
        case 19: return std::fmin (std::fmax (a[0], a[1]), a[2]);
        case 20: return a[0] > 0.0 ? 1.0 : (a[0] < 0.0 ? -1.0 : 0.0);
        default: return 0.0;
    }
}

// Case-sensitive linear search. The returned position is what the node stores and applyFunction
// switches on.
std::optional<std::uint32_t> findFunction (std::string_view name)
{
    for (std::uint32_t i = 0; i < functions.size(); ++i)
        if (functions[i].name == name)
            return i;
    return std::nullopt;
}

bool isIdentifierStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart (char c) noexcept
{
    return isIdentifierStart (c) || (c >= '0' && c <= '9');
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

} // namespace

// Recursive descent over the text, one node per operand or operator; the depth counter bounds
// the recursion whatever the text holds. Lives for one parse.
class ISFExpressionParser
{
public:
    // Both the text and the callback are borrowed, so they must outlive the parse; the resulting
    // expression keeps its own copy of the text.
    ISFExpressionParser (std::string_view textToParse, FunctionRef<bool (std::string_view)> knownVariable)
        : text (textToParse), isKnownVariable (knownVariable)
    {
        result.source = std::string (text);
    }

    // Moves the result out, so a parser can run only once.
    ISFResult<ISFExpression> run()
    {
        // Comes before any parsing, so an oversized text costs no work on nodes.
        if (text.size() > ISFExpression::maxLength)
            return qv::failure (fail ("is longer than " + std::to_string (ISFExpression::maxLength) + " characters"));

        auto root = parseSum (0);
        if (! root)
            return qv::failure (*failure);
        skipSpace();
        // A complete sum followed by more text is an error: "2 3" stops at the 3. Nothing has
        // failed yet at this point, so this error is the one reported.
        if (position < text.size())
            return qv::failure (fail (std::string ("has an unexpected '") + text[position] + "'"));

        result.root = *root;
        return std::move (result);
    }

private:
    using Kind = ISFExpression::Kind;
    using NodeIndex = std::optional<std::uint32_t>;

    // Only the first failure is stored. Callers higher up just pass the empty index on, so the
    // message describes the innermost problem.
    ISFError fail (std::string what)
    {
        ISFError error { "The size expression \"" + std::string (text) + "\" " + std::move (what) + ".", 0 };
        if (! failure)
            failure = error;
        return error;
    }

    NodeIndex failed (std::string what)
    {
        fail (std::move (what));
        return std::nullopt;
    }

    void skipSpace()
    {
        while (position < text.size() && (text[position] == ' ' || text[position] == '\t' || text[position] == '\n' || text[position] == '\r'))
            ++position;
    }

    // Skips blanks first, then consumes the character only if it matches. On a mismatch the
    // position stays before the same character, so callers can try one operator after another.
    bool accept (char c)
    {
        skipSpace();
        if (position < text.size() && text[position] == c)
        {
            ++position;
            return true;
        }
        return false;
    }

    // Appends the operand indices and then the node, and returns the node's index. The default
    // constructor has already put a constant 0 at index 0, so "1+2" stores 1 and 2 at indices 1
    // and 2 and the addition at index 3, with arguments {1, 2}.
    NodeIndex addNode (ISFExpression::Node node, std::initializer_list<std::uint32_t> operands = {})
    {
        if (result.nodes.size() >= ISFExpression::maxNodes)
            return failed ("has more than " + std::to_string (ISFExpression::maxNodes) + " terms");
        node.firstArgument = static_cast<std::uint32_t> (result.arguments.size());
        node.argumentCount = static_cast<std::uint32_t> (operands.size());
        result.arguments.insert (result.arguments.end(), operands);
        result.nodes.push_back (node);
        return static_cast<std::uint32_t> (result.nodes.size() - 1);
    }

    // Called on entry to parseSum and parseUnary, through which every recursive cycle of the
    // grammar passes. That keeps a text such as a long run of '(' or '-' from exhausting the
    // stack.
    bool enter (int depth)
    {
        if (depth > ISFExpression::maxDepth)
        {
            fail ("is nested deeper than " + std::to_string (ISFExpression::maxDepth) + " levels");
            return false;
        }
        return true;
    }

    // depth counts nesting (parentheses, calls, signs, exponents), which is what the bound limits.
    NodeIndex parseSum (int depth)
    {
        if (! enter (depth))
            return std::nullopt;
        auto left = parseProduct (depth);
        // Folding into left makes the operators left-associative: "8-3-2" becomes (8-3)-2 = 3. If
        // addNode refuses the node, left turns empty and the loop ends with the failure.
        while (left)
        {
            Kind kind;
            if (accept ('+'))
                kind = Kind::add;
            else if (accept ('-'))
                kind = Kind::subtract;
            else
                break;
            // The same depth is passed on, because a long flat sum loops here and does not nest.
            const auto right = parseProduct (depth);
            if (! right)
                return std::nullopt;
            left = addNode ({ kind }, { *left, *right });
        }
        return left;
    }

    // Works like parseSum one level tighter, which is why "1+2*3" multiplies first and gives 7.
    NodeIndex parseProduct (int depth)
    {
        auto left = parseUnary (depth);
        while (left)
        {
            Kind kind;
            if (accept ('*'))
                kind = Kind::multiply;
            else if (accept ('/'))
                kind = Kind::divide;
            else if (accept ('%'))
                kind = Kind::modulo;
            else
                break;
            const auto right = parseUnary (depth);
            if (! right)
                return std::nullopt;
            left = addNode ({ kind }, { *left, *right });
        }
        return left;
    }

    // A sign applies to the whole power after it: "-2^2" negates 2^2 and gives -4. Each further
    // sign goes one level deeper, so "----1" counts against the nesting bound.
    NodeIndex parseUnary (int depth)
    {
        if (! enter (depth))
            return std::nullopt;
        if (accept ('-'))
        {
            const auto operand = parseUnary (depth + 1);
            if (! operand)
                return std::nullopt;
            return addNode ({ Kind::negate }, { *operand });
        }
        // A plus adds no node; the operand's own index is returned.
        if (accept ('+'))
            return parseUnary (depth + 1);
        return parsePower (depth);
    }

    // The exponent goes back through parseUnary, which allows "2^-1" and groups to the right:
    // "2^3^2" is 2^9 = 512.
    NodeIndex parsePower (int depth)
    {
        const auto base = parsePrimary (depth);
        if (! base)
            return std::nullopt;
        if (! accept ('^'))
            return base;
        // Right-associative, and binds tighter than a unary minus on its left only.
        const auto exponent = parseUnary (depth + 1);
        if (! exponent)
            return std::nullopt;
        return addNode ({ Kind::power }, { *base, *exponent });
    }

    NodeIndex parsePrimary (int depth)
    {
        skipSpace();
        if (position >= text.size())
            return failed ("ends where a value is expected");

        const char c = text[position];
        if (c == '(')
        {
            ++position;
            // Parentheses leave no node behind; their effect is in how the inner nodes are linked.
            const auto inner = parseSum (depth + 1);
            if (! inner)
                return std::nullopt;
            if (! accept (')'))
                return failed ("lacks a closing parenthesis");
            return inner;
        }
        if (isDigit (c) || c == '.')
            return parseNumber();
        if (c == '$')
            return parseVariable();
        if (isIdentifierStart (c))
            return parseCall (depth);
        return failed (std::string ("has an unexpected '") + c + "'");
    }

    // Collects the longest run that looks like a number and lets from_chars judge it. "1.2.3" is
    // taken whole, but conversion stops after "1.2", so end differs from last and the number is
    // rejected.
    NodeIndex parseNumber()
    {
        const auto start = position;
        while (position < text.size() && (isDigit (text[position]) || text[position] == '.'))
            ++position;
        if (position < text.size() && (text[position] == 'e' || text[position] == 'E'))
        {
            auto exponent = position + 1;
            if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            // The exponent is consumed only when a digit follows. In "2e" the number is 2 and the
            // 'e' is left for run to report as unexpected.
            if (exponent < text.size() && isDigit (text[exponent]))
            {
                position = exponent;
                while (position < text.size() && isDigit (text[position]))
                    ++position;
            }
        }

        double value = 0.0;
        const auto* first = text.data() + start;
        const auto* last = text.data() + position;
        const auto [end, error] = std::from_chars (first, last, value);
        // A value out of range for a double, such as "1e999", also sets error and is refused here.
        if (error != std::errc() || end != last || ! std::isfinite (value))
            return failed ("has a malformed number \"" + std::string (first, last) + "\"");

        ISFExpression::Node node { Kind::number };
        node.number = value;
        return addNode (node);
    }

    // The name must follow the '$' directly, since no blanks are skipped. The check against
    // isKnownVariable happens now, so evaluation meets only names the caller accepted.
    NodeIndex parseVariable()
    {
        ++position;
        const auto start = position;
        while (position < text.size() && isIdentifierPart (text[position]))
            ++position;
        const auto name = text.substr (start, position - start);
        if (name.empty() || ! isIdentifierStart (name.front()))
            return failed ("has a '$' without a variable name");
        if (! isKnownVariable (name))
            return failed ("reads the unknown variable $" + std::string (name));

        // Repeated names share one slot: "$WIDTH+$WIDTH" makes two variable nodes with index 0 and
        // a single entry in names.
        std::uint32_t index = 0;
        while (index < result.names.size() && result.names[index] != name)
            ++index;
        if (index == result.names.size())
            result.names.emplace_back (name);

        ISFExpression::Node node { Kind::variable };
        node.index = index;
        return addNode (node);
    }

    NodeIndex parseCall (int depth)
    {
        const auto start = position;
        while (position < text.size() && isIdentifierPart (text[position]))
            ++position;
        const auto name = text.substr (start, position - start);

        // A constant without parentheses, so it must be recognized before the lookup that demands
        // a call.
        if (name == "pi" || name == "PI")
        {
            ISFExpression::Node node { Kind::number };
            node.number = 3.14159265358979323846;
            return addNode (node);
        }

        const auto function = findFunction (name);
        if (! function)
            return failed ("calls the unknown function " + std::string (name));
        if (! accept ('('))
            return failed ("names " + std::string (name) + " without calling it");

        std::vector<std::uint32_t> operands;
        if (! accept (')'))
        {
            do
            {
                // Tested before the next argument is parsed, so operands never exceeds the array
                // evaluateNode fills.
                if (operands.size() >= variadic)
                    return failed ("passes too many arguments to " + std::string (name));
                const auto operand = parseSum (depth + 1);
                if (! operand)
                    return std::nullopt;
                operands.push_back (*operand);
            } while (accept (','));
            if (! accept (')'))
                return failed ("lacks a closing parenthesis after the arguments of " + std::string (name));
        }

        // Catches an empty list too: "max()" parses as zero arguments and fails against the
        // minimum of 1.
        const auto& info = functions[*function];
        if (operands.size() < info.minArguments || operands.size() > info.maxArguments)
            return failed ("passes " + std::to_string (operands.size()) + " arguments to " + std::string (name));

        // Repeats the bookkeeping of addNode, which accepts only an initializer list, whereas the
        // operands here are counted at run time. The two must stay in step.
        if (result.nodes.size() >= ISFExpression::maxNodes)
            return failed ("has more than " + std::to_string (ISFExpression::maxNodes) + " terms");
        ISFExpression::Node node { Kind::function };
        node.index = *function;
        node.firstArgument = static_cast<std::uint32_t> (result.arguments.size());
        node.argumentCount = static_cast<std::uint32_t> (operands.size());
        result.arguments.insert (result.arguments.end(), operands.begin(), operands.end());
        result.nodes.push_back (node);
        return static_cast<std::uint32_t> (result.nodes.size() - 1);
    }

    std::string_view text;
    FunctionRef<bool (std::string_view)> isKnownVariable;
    std::size_t position = 0;
    ISFExpression result;
    // Set by the first fail; run dereferences it whenever parseSum comes back empty, so every
    // empty index must stem from a recorded failure.
    std::optional<ISFError> failure;
};

// With root at 0, this one node makes a default expression ready to evaluate.
ISFExpression::ISFExpression()
{
    nodes.push_back ({ Kind::number });
    source = "0";
}

ISFResult<ISFExpression> ISFExpression::parse (std::string_view text, FunctionRef<bool (std::string_view)> isKnownVariable)
{
    return ISFExpressionParser (text, isKnownVariable).run();
}

// Overwrites the constructor's only node, which root already points to. The text is the shortest
// form that reads back as the same value, and 32 characters are enough for any double.
ISFExpression ISFExpression::constant (double value)
{
    ISFExpression expression;
    expression.nodes.front().number = value;
    std::array<char, 32> digits {};
    const auto written = std::to_chars (digits.data(), digits.data() + digits.size(), value);
    expression.source.assign (digits.data(), written.ptr);
    return expression;
}

double ISFExpression::evaluate (FunctionRef<double (std::string_view)> variable) const
{
    return evaluateNode (root, variable);
}

// Recurses from the node into its operands and ends because operand indices are smaller than the
// node's own. The depth can exceed maxDepth, since "1+1+1+..." builds a left-leaning chain, but
// the node limit bounds it.
double ISFExpression::evaluateNode (std::uint32_t index, FunctionRef<double (std::string_view)> variable) const
{
    const auto& node = nodes[index];
    const auto* operands = arguments.data() + node.firstArgument;
    const auto operand = [&] (std::uint32_t i) { return evaluateNode (operands[i], variable); };

    switch (node.kind)
    {
        case Kind::number: return node.number;
        case Kind::variable: return variable (names[node.index]);
        case Kind::negate: return -operand (0);
        case Kind::add: return operand (0) + operand (1);
        case Kind::subtract: return operand (0) - operand (1);
        case Kind::multiply: return operand (0) * operand (1);
        // Division by zero yields an infinity or NaN and not an error, so a caller of evaluate
        // must be ready for a result that is not finite.
        case Kind::divide: return operand (0) / operand (1);
        case Kind::modulo: return std::fmod (operand (0), operand (1));
        case Kind::power: return std::pow (operand (0), operand (1));
        case Kind::function:
        {
            std::array<double, variadic> values {};
            for (std::uint32_t i = 0; i < node.argumentCount; ++i)
                values[i] = operand (i);
            return applyFunction (node.index, values.data(), node.argumentCount);
        }
    }
    return 0.0;
}

} // namespace qv
