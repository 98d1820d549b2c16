/*
 * Refuses a JSON array whose element count exceeds the caller's maximum; the member check looks
 * the array up and leaves comparing and throwing to the count check, giving it the member's own
 * path.
 */
#include "platform/coding/JsonListBounds.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/JsonCoder.h"

#include <string>

namespace qv {

void requireCountAtMost (std::size_t count, const CodingPath& path, std::size_t maximum, std::string_view bound)
{
    // A count equal to the maximum passes.
    if (count > maximum)
        throw DecodingError::dataCorrupted (path, std::string (bound) + "; this one holds " + std::to_string (count) + ".");
}

void requireArrayAtMost (const Json& object, std::string_view key, const CodingPath& objectPath, std::size_t maximum,
                         std::string_view bound)
{
    const auto* found = detail::findMember (requireObject (object, objectPath), key);
    if (found != nullptr && found->is_array())
        requireCountAtMost (found->size(), objectPath.child (key), maximum, bound);
}

} // namespace qv
