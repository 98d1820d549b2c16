/*
 * Tests the small expression language in its two stages. parse() turns text into an expression or
 * a reason for refusing it, and asks a callback which variable names exist. evaluate() then
 * computes a double and asks a second callback for the values. Both callbacks get the name without
 * its leading `$`.
 */
#include "render/isf/ISFExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qv::test {
namespace {

const auto knownVariable = [] (std::string_view name)
{
    return name == "WIDTH" || name == "HEIGHT" || name == "trailCount";
};

const auto variableValue = [] (std::string_view name)
{
    if (name == "WIDTH")
        return 640.0;
    if (name == "HEIGHT")
        return 480.0;
    // Stands for trailCount, the one other name that knownVariable lets through.
    return 3.0;
};

TEST (ISFExpression, EvaluatesArithmeticFunctionsAndVariables)
{
    struct Row
    {
        const char* text;
        double expected;
    };
    // Some rows pin down grouping. `2 ^ 3 ^ 2` groups from the right, 2 ^ 9 = 512, where the left
    // would give 64; `10 - 4 - 3` groups from the left and gives 3. `-2 ^ 2` is -4 because the
    // power binds tighter than the sign.
    const Row rows[] = {
        { "$WIDTH", 640.0 },
        { "$WIDTH/3.0", 640.0 / 3.0 },
        { "$WIDTH / 2 + $HEIGHT * 2", 1280.0 },
        { "1 + 2 * 3", 7.0 },
        { "(1 + 2) * 3", 9.0 },
        { "10 - 4 - 3", 3.0 },
        { "64 / 4 / 2", 8.0 },
        { "-$HEIGHT + 500", 20.0 },
        { "2 ^ 3 ^ 2", 512.0 },
        { "-2 ^ 2", -4.0 },
        { "7 % 4", 3.0 },
        { "max($WIDTH/486.0,1.0)", 640.0 / 486.0 },
        { "floor($HEIGHT*0.25)", 120.0 },
        { "min(1, $trailCount, 0.5)", 0.5 },
        { "max(floor($WIDTH / 100), ceil(2.1))", 6.0 },
        { "$trailCount", 3.0 },
        { "sqrt(16) + abs(-2) + pow(2, 4)", 22.0 },
        { "clamp($WIDTH, 1, 100)", 100.0 },
        { "1e2 + .5", 100.5 },
        { "  $HEIGHT  ", 480.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto parsed = ISFExpression::parse (row.text, knownVariable);
        ASSERT_TRUE (parsed.has_value()) << parsed.error().message;
        EXPECT_DOUBLE_EQ (parsed.value().evaluate (variableValue), row.expected);
    }
}

TEST (ISFExpression, RefusesMalformedOrUnknownTextWithAReason)
{
    struct Row
    {
        std::string text;
        const char* reason;
    };
    // Each reason is a piece of the expected message. Forty parentheses or forty minus signs both
    // have to hit the nesting limit, so signs count as depth too.
    const Row rows[] = {
        { "", "ends where a value is expected" },
        { "$WIDTH +", "ends where a value is expected" },
        { "($WIDTH", "lacks a closing parenthesis" },
        { "$WIDTH)", "unexpected ')'" },
        { "$DEPTH", "unknown variable $DEPTH" },
        { "$", "without a variable name" },
        { "system(1)", "unknown function system" },
        { "max", "without calling it" },
        { "pow(2)", "passes 1 arguments to pow" },
        { "floor(1, 2)", "passes 2 arguments to floor" },
        { "1..2", "malformed number" },
        { "$WIDTH; 1", "unexpected ';'" },
        { std::string (40, '(') + "1" + std::string (40, ')'), "nested deeper" },
        { std::string (40, '-') + "1", "nested deeper" },
        { std::string (ISFExpression::maxLength + 1, '1'), "longer than" },
    };
    for (const auto& row : rows)
    {
        // Cut short so that the overlong row does not flood the failure output.
        SCOPED_TRACE (row.text.substr (0, 60));
        const auto parsed = ISFExpression::parse (row.text, knownVariable);
        ASSERT_FALSE (parsed.has_value());
        EXPECT_NE (parsed.error().message.find (row.reason), std::string::npos) << parsed.error().message;
    }
}

TEST (ISFExpression, BoundsTheNumberOfTermsOfAFlatExpression)
{
    std::string longSum = "1";
    // Adds two characters a round and stops before passing maxLength, so the refusal must come
    // from the number of terms and not from the length.
    while (longSum.size() + 2 <= ISFExpression::maxLength)
        longSum += "+1";
    const auto parsed = ISFExpression::parse (longSum, knownVariable);
    ASSERT_FALSE (parsed.has_value());
    EXPECT_NE (parsed.error().message.find ("more than"), std::string::npos);

    std::string shorter = "1";
    for (int i = 0; i < 100; ++i)
        shorter += "+1";
    const auto accepted = ISFExpression::parse (shorter, knownVariable);
    ASSERT_TRUE (accepted.has_value());
    EXPECT_DOUBLE_EQ (accepted.value().evaluate (variableValue), 101.0);
}

TEST (ISFExpression, ReadsEachVariableThroughTheCallbackEveryTime)
{
    const auto parsed = ISFExpression::parse ("$WIDTH * $trailCount + $WIDTH", knownVariable);
    ASSERT_TRUE (parsed.has_value());
    // WIDTH occurs twice in the text but is listed once.
    EXPECT_EQ (parsed.value().variables(), (std::vector<std::string> { "WIDTH", "trailCount" }));

    double trails = 1.0;
    // Holds `trails` by reference, so the same parsed expression gives 10 * 1 + 10 = 20 first and
    // 10 * 4 + 10 = 50 after the change.
    const auto read = [&] (std::string_view name) { return name == "WIDTH" ? 10.0 : trails; };
    EXPECT_DOUBLE_EQ (parsed.value().evaluate (read), 20.0);
    trails = 4.0;
    EXPECT_DOUBLE_EQ (parsed.value().evaluate (read), 50.0);
}

TEST (ISFExpression, DivisionByZeroGivesANonFiniteValueRatherThanFailing)
{
    const auto parsed = ISFExpression::parse ("$WIDTH / 0", knownVariable);
    ASSERT_TRUE (parsed.has_value());
    // Neither stage reports the division, so whoever uses the value has to check that it is
    // finite.
    EXPECT_FALSE (std::isfinite (parsed.value().evaluate (variableValue)));
}

} // namespace
} // namespace qv::test
