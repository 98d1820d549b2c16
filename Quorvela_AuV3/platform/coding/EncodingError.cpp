/*
 * Carries an encoding failure outward, gaining one path key for each container that rethrows it.
 */
#include "platform/coding/EncodingError.h"

namespace qv {

EncodingError::EncodingError (std::string description, std::vector<CodingKey> codingPath)
    : text (std::move (description)), path (std::move (codingPath))
{
}

// Builds a new error and leaves this one unchanged: path [2] within "tracks" becomes tracks[2].
EncodingError EncodingError::within (CodingKey parentKey) const
{
    std::vector<CodingKey> outer;
    outer.reserve (path.size() + 1);
    outer.push_back (std::move (parentKey));
    outer.insert (outer.end(), path.begin(), path.end());
    return EncodingError (text, std::move (outer));
}

std::string EncodingError::describe() const
{
    return "invalidValue at " + formatCodingPath (path) + ": " + text;
}

} // namespace qv
