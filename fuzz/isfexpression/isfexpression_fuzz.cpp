// Pass size expressions of ISF headers: parsed under their bounds, then evaluated over a few
// sizes as the frames would evaluate them. Every failure is an ISF error value, never an
// exception; evaluating a parsed expression never fails.

#include "render/isf/ISFExpression.h"
#include "support/FuzzInput.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The variables a header's pass sizes may read: the render size and the inputs, which the
    // parser checks through this callback.
    const auto isKnown = [] (std::string_view name) {
        return name == "WIDTH" || name == "HEIGHT" || name == "amount" || name == "level";
    };
    const auto parsed = qv::ISFExpression::parse (qv::fuzz::textOf (data, size), isKnown);
    if (! parsed)
        return 0;

    constexpr std::array<double, 5> values { 0.0, 1.0, 1920.0, -0.5, std::numeric_limits<double>::infinity() };
    for (const double value : values)
    {
        const double result = parsed->evaluate ([value] (std::string_view) { return value; });
        (void) result;
    }
    for (const auto& name : parsed->variables())
        if (! isKnown (name))
            qv::fuzz::fail ("an expression that reads an unknown variable");
    return 0;
}
