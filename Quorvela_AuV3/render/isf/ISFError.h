#pragma once

#include <string>
#include <utility>
#include <variant>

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

// A value or the error that prevented it. A plain value; any thread.
template <class Value>
class ISFResult
{
public:
    ISFResult (Value value) : content (std::move (value)) {}
    ISFResult (ISFError error) : content (std::move (error)) {}

    bool ok() const noexcept { return content.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Only when ok().
    Value& value() & { return std::get<0> (content); }
    const Value& value() const& { return std::get<0> (content); }
    Value&& value() && { return std::get<0> (std::move (content)); }

    // Only when not ok().
    const ISFError& error() const { return std::get<1> (content); }

private:
    std::variant<Value, ISFError> content;
};

} // namespace qv
