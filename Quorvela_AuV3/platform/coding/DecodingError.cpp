/*
 * Builds decoding errors and prints them. The factories copy the live path into owned keys, so the
 * error does not depend on the chain of steps it came from. Errors link through shared pointers to
 * the failure beneath them, and describe follows those links from the outermost error inward.
 */
#include "platform/coding/DecodingError.h"

namespace qv {

DecodingError::DecodingError (Kind kind, std::vector<CodingKey> codingPath, std::string description,
                              std::shared_ptr<const DecodingError> underlying)
    : errorKind (kind), path (std::move (codingPath)), text (std::move (description)), cause (std::move (underlying))
{
}

DecodingError DecodingError::typeMismatch (const CodingPath& at, std::string description)
{
    return { Kind::typeMismatch, at.keys(), std::move (description) };
}

DecodingError DecodingError::valueNotFound (const CodingPath& at, std::string description)
{
    return { Kind::valueNotFound, at.keys(), std::move (description) };
}

DecodingError DecodingError::keyNotFound (const CodingPath& at, std::string_view key)
{
    return { Kind::keyNotFound, at.keys(), "No value associated with key \"" + std::string (key) + "\"." };
}

DecodingError DecodingError::dataCorrupted (const CodingPath& at, std::string description)
{
    return { Kind::dataCorrupted, at.keys(), std::move (description) };
}

// Take record A holding B holding C, where a value fails with F, not marked reported. C wraps F,
// and B wraps C because F is unreported. At A, the inner error B is reported and so is its cause
// C, so A links straight to C and the chain reads A, C, F.
DecodingError DecodingError::recordFailure (const CodingPath& at, std::string description, const DecodingError& inner)
{
    // The failure of the innermost record stays the cause: the records between it and this one
    // add nothing but their own level.
    const bool innerWrapsReported = inner.isReported() && inner.cause != nullptr && inner.cause->isReported();
    auto cause = innerWrapsReported ? inner.cause : std::make_shared<const DecodingError> (inner);
    DecodingError failure (Kind::typeMismatch, at.keys(), std::move (description), std::move (cause));
    // Set before returning, since the enclosing record's call reads this flag to decide whether to
    // skip a level.
    failure.reported = true;
    return failure;
}

std::string DecodingError::pathString() const
{
    return formatCodingPath (path);
}

std::string DecodingError::describe() const
{
    std::string line;
    for (const auto* error = this; error != nullptr; error = error->underlying())
    {
        if (error != this)
            line += " <- underlying: ";
        line += toString (error->kind());
        line += " at ";
        line += error->pathString();
        line += ": ";
        line += error->description();
    }
    return line;
}

std::string_view toString (DecodingError::Kind kind) noexcept
{
    switch (kind)
    {
        case DecodingError::Kind::typeMismatch:  return "typeMismatch";
        case DecodingError::Kind::valueNotFound: return "valueNotFound";
        case DecodingError::Kind::keyNotFound:   return "keyNotFound";
        case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    // Reached only by a value outside the enumerators; having no default label lets the compiler
    // warn when a new kind is left out.
    return "unknown";
}

} // namespace qv
