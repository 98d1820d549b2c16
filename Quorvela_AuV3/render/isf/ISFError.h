#pragma once

#include "platform/Result.h"

#include <string>

namespace qv {

// Why an ISF shader could not be loaded or run: a message and, where one applies, the line in
// the shader's own source (1-based; 0 when no line applies). A plain value; any thread.
struct ISFError
{
    std::string message;
    int line = 0;

    // "line 12: message", or the message alone.
    std::string describe() const
    {
        return line > 0 ? "line " + std::to_string (line) + ": " + message : message;
    }

    bool operator== (const ISFError&) const = default;
};

// A value or the ISF error that prevented it.
template <class Value>
using ISFResult = Result<Value, ISFError>;

} // namespace qv
