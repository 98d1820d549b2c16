/*
 * Answers questions about a modulation source, such as its stored name, menu key and label, from
 * one constant table. Lookup by source is a plain index, which relies on the row order checked at
 * compile time; lookup by stored name is a linear search.
 */
#include "values/ParameterSource.h"

#include <algorithm>

namespace qv {

namespace {

// The table lists the sources in declaration order, so a source's position is its row.
constexpr bool tableFollowsDeclarationOrder()
{
    for (std::size_t i = 0; i < parameterSourceTable.size(); ++i)
        if (static_cast<std::size_t> (parameterSourceTable[i].source) != i)
            return false;
    return true;
}

// Reordering the enumerators or the rows alone stops the build here, before an index could return
// another source's row.
static_assert (tableFollowsDeclarationOrder());

} // namespace

const ParameterSourceInfo& parameterSourceInfo (ParameterSource source) noexcept
{
    return parameterSourceTable[static_cast<std::size_t> (source)];
}

std::optional<ParameterSource> parameterSourceFromRawValue (std::string_view raw) noexcept
{
    for (const auto& row : parameterSourceTable)
        if (row.rawValue == raw)
            return row.source;
    return std::nullopt;
}

std::optional<char> keyEquivalent (ParameterSource source) noexcept
{
    const char key = parameterSourceInfo (source).menuKey;
    if (key == '\0')
        return std::nullopt;
    return key;
}

std::string menuLabel (ParameterSource source)
{
    std::string label (displayName (source));
    if (const auto key = keyEquivalent (source))
    {
        label += " \u2303";
        // Shifts a lower-case letter to upper case, 'f' to 'F', so the table's keys must be
        // lower-case letters.
        label += static_cast<char> (*key - 'a' + 'A');
    }
    return label;
}

bool carriesChannel (ParameterSource source) noexcept
{
    return std::ranges::find (channelledParameterSources, source) != channelledParameterSources.end();
}

} // namespace qv
