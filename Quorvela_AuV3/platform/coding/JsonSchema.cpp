/*
 * Wraps a failure met while decoding a record in that record's own typeMismatch, consulting the
 * inner error's reported flag so that a cause already printed is not printed again.
 */
#include "platform/coding/JsonSchema.h"

#include "platform/Console.h"

namespace qv::detail {

void throwWrapped (std::string_view mismatchDescription, std::string_view consoleTag, const CodingPath& path,
                   const DecodingError& inner)
{
    if (consoleTag.empty() && ! inner.isReported())
    {
        // No line of its own: the error stays unreported for an enclosing reader to print.
        throw DecodingError (DecodingError::Kind::typeMismatch, path.keys(), std::string (mismatchDescription),
                             std::make_shared<const DecodingError> (inner));
    }
    if (! consoleTag.empty() && ! inner.isReported())
        consoleLine (std::string (consoleTag) + " " + inner.describe());
    throw DecodingError::recordFailure (path, std::string (mismatchDescription), inner);
}

void throwPlainly (std::string_view mismatchDescription, const CodingPath& path, const DecodingError& inner)
{
    if (! inner.isReported())
        consoleLine (inner.describe());
    // Marked reported because the cause has been printed by now, here or earlier; enclosing
    // readers that test the flag then stay silent.
    throw DecodingError::typeMismatch (path, std::string (mismatchDescription)).markReported();
}

} // namespace qv::detail
