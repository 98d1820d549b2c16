/*
 * Finds a picker label by linear search; unlisted values give empty text.
 */
#include "values/TimeSource.h"

namespace qv {

std::string_view label (TimeSource source)
{
    for (const auto& row : timeSourceCases)
        if (row.source == source)
            return row.label;
    return {};
}

} // namespace qv
