#pragma once

#include "platform/coding/CodingPath.h"
#include "platform/coding/Json.h"

#include <cstddef>
#include <string_view>

namespace qv {

// Throws dataCorrupted at the member's path when member `key` of the object is an array of more
// than `maximum` elements, before any of them is decoded: the size of a document bounds its
// bytes, this bounds the objects a reader builds from them. The description is the bound
// ("A project holds at most 256 tracks") followed by the count found. Nothing when the member
// is absent or no array; its own decoder then says what is wrong. Any thread.
void requireArrayAtMost (const Json& object, std::string_view key, const CodingPath& objectPath, std::size_t maximum,
                         std::string_view bound);

// The same for a list already decoded: throws dataCorrupted at the path when it holds more than
// `maximum` elements.
void requireCountAtMost (std::size_t count, const CodingPath& path, std::size_t maximum, std::string_view bound);

} // namespace qv
