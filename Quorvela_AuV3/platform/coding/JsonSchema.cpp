#include "platform/coding/JsonSchema.h"

#include "platform/Console.h"

namespace qv::detail {

void throwWrapped (std::string_view mismatchDescription, std::string_view consoleTag, const CodingPath& path,
                   const DecodingError& inner)
{
    if (! consoleTag.empty())
        consoleLine (std::string (consoleTag) + " " + inner.describe());

    throw DecodingError (DecodingError::Kind::typeMismatch, path.keys(), std::string (mismatchDescription),
                         std::make_shared<const DecodingError> (inner));
}

void throwPlainly (std::string_view mismatchDescription, const CodingPath& path, const DecodingError& inner)
{
    consoleLine (inner.describe());
    throw DecodingError::typeMismatch (path, std::string (mismatchDescription));
}

} // namespace qv::detail
