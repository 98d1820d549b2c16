/*
 * Looks up texts and shortcut keys by a linear search of the header's table, while the numeric
 * factor comes straight from the enum's raw value. A value without a row yields empty text.
 */
#include "values/TimeMultiplier.h"

namespace qv {

namespace {

const TimeMultiplierCase* findCase (TimeMultiplier multiplier)
{
    for (const auto& row : timeMultiplierCases)
        if (row.multiplier == multiplier)
            return &row;
    return nullptr;
}

} // namespace

float factor (TimeMultiplier multiplier)
{
    return static_cast<float> (static_cast<int> (multiplier));
}

std::string label (TimeMultiplier multiplier)
{
    const auto* row = findCase (multiplier);
    if (row == nullptr)
        return {};

    std::string text (row->text);
    // Sizes are unsigned, so without this test skip1's 0 - 3 would wrap; "1 Bar" gets 15 - 5 = 10
    // blanks.
    if (text.size() < row->labelWidth)
        text.append (row->labelWidth - text.size(), ' ');
    return text;
}

std::string_view labelText (TimeMultiplier multiplier)
{
    const auto* row = findCase (multiplier);
    return row != nullptr ? row->text : std::string_view();
}

std::string_view keyEquivalent (TimeMultiplier multiplier)
{
    const auto* row = findCase (multiplier);
    return row != nullptr ? row->key : std::string_view();
}

} // namespace qv
