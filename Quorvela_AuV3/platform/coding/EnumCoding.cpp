/*
 * Holds the parts of enum coding that need no template: the two throwing helpers, the writer for a
 * case without payload, and the search that tells which case an object names. The index found by
 * that search selects the payload decoder in the header, so caseNames must keep the order the
 * caller switches on.
 */
#include "platform/coding/EnumCoding.h"

namespace qv {

namespace detail {

void throwInvalidRawValue (std::string_view typeName, std::string_view rawType, std::string_view rawValue,
                           const CodingPath& path)
{
    throw DecodingError::dataCorrupted (path, "Cannot initialize " + std::string (typeName) + " from invalid "
                                                  + std::string (rawType) + " value " + std::string (rawValue));
}

void throwUnlistedEnumValue (std::string_view typeName, long long value)
{
    throw EncodingError ("Unable to encode " + std::string (typeName) + " value " + std::to_string (value)
                         + ": it names no case.");
}

} // namespace detail

Json encodeCase (std::string_view caseName)
{
    Json object = Json::object();
    object[std::string (caseName)] = Json::object();
    return object;
}

std::size_t decodeCaseIndex (const Json& json, std::span<const std::string_view> caseNames, const CodingPath& path)
{
    const auto& members = requireObject (json, path);

    std::size_t matches = 0;
    std::size_t matchedIndex = 0;
    for (const auto& member : members)
    {
        for (std::size_t i = 0; i < caseNames.size(); ++i)
        {
            if (member.first == caseNames[i])
            {
                ++matches;
                matchedIndex = i;
            }
        }
    }

    // Past this check matchedIndex is a real match; with no match it would still be 0 and pass for
    // the first case.
    if (matches != 1)
        throw DecodingError::typeMismatch (path, "Invalid number of keys found, expected one.");

    const auto caseName = caseNames[matchedIndex];
    // Called for its check alone. The loop has already seen this name among the members, so the
    // lookup is dereferenced without a null test.
    requireObject (*detail::findMember (members, caseName), path.child (caseName));
    return matchedIndex;
}

} // namespace qv
