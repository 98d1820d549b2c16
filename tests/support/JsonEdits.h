#pragma once

#include "platform/coding/Json.h"

#include <string>
#include <utility>

namespace qv::test {

// A copy of the record with the key set to the value, for cases that change one member.
inline Json with (Json record, const std::string& key, Json value)
{
    record[key] = std::move (value);
    return record;
}

// A copy of the record without the key, for cases that leave one member out.
inline Json without (Json record, const std::string& key)
{
    record.erase (key);
    return record;
}

} // namespace qv::test
