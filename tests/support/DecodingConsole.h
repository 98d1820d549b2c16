#pragma once

#include "platform/coding/DecodingError.h"

#include <algorithm>
#include <string>

namespace qv::test {

// The one-line description of the innermost failure an error wraps: what a failed nested read
// prints, once, however many records lie around it.
inline std::string innermostDescription (const DecodingError& error)
{
    const DecodingError* innermost = &error;
    while (innermost->underlying() != nullptr)
        innermost = innermost->underlying();
    return innermost->describe();
}

// Whether the console holds exactly one line, the innermost failure behind the error, after the
// tag of the record reader that printed it.
inline bool printedOnceAsInnermost (const std::string& console, const DecodingError& error)
{
    return std::count (console.begin(), console.end(), '\n') == 1
        && console.ends_with (" " + innermostDescription (error) + "\n");
}

} // namespace qv::test
