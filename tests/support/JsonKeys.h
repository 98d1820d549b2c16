#pragma once

#include "platform/coding/Json.h"

#include <string>
#include <vector>

namespace qv::test {

// The member names of a JSON object in the order they are written.
inline std::vector<std::string> keysOf (const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back (key);
    return keys;
}

} // namespace qv::test
