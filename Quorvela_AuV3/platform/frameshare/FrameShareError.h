#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A frame server that cannot start, a segment that cannot be opened, or a segment whose contents
// another process wrote wrongly. The message says which and why.
class FrameShareError : public std::runtime_error
{
public:
    explicit FrameShareError (const std::string& message) : std::runtime_error (message) {}
};

} // namespace qv
