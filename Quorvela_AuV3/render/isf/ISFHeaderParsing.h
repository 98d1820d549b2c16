#pragma once

// Shared by the header parser's source files; not part of the runtime's interface.

#include "platform/coding/Json.h"
#include "render/isf/ISFError.h"
#include "render/isf/ISFHeader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::isfheader {

// Thrown inside the parser and turned into the parse's error value at its boundary.
struct Failure
{
    ISFError error;
};

// The file being parsed, so that errors can name a line of it. Lives for one parse.
class Context
{
public:
    Context (std::string_view fileText, std::size_t jsonOffset, std::size_t jsonLength);

    // The file line of the first place in the header where the text appears as a JSON string,
    // or 0. Used to point an error at the element it concerns.
    int lineOfString (std::string_view text) const;
    // The file line of a line of the header's JSON text (1 = the line the header opens on).
    int lineOfJsonLine (int jsonLine) const noexcept { return firstLine + jsonLine - 1; }

    [[noreturn]] void fail (std::string message, std::string_view pointAt = {}) const;

private:
    std::string_view json;
    int firstLine;
    std::string_view file;
    std::size_t offset;
};

// Member lookup: exact, or ignoring the letter case of the key.
const Json* member (const Json& object, std::string_view key);
const Json* memberIgnoringCase (const Json& object, std::string_view key);

// A JSON Boolean or number as a truth value (non-zero is true); none for other kinds.
std::optional<bool> truthValue (const Json& value);
// A JSON number that fits a float.
std::optional<float> floatValue (const Json& value);
// A JSON number with an integral value that fits 64 bits.
std::optional<std::int64_t> integerValue (const Json& value);

// "Input \"name\"" or "Input 3" for error messages.
std::string describeInput (const Json& input, std::size_t index);

ISFInputDescription parseInput (const Json& input, std::size_t index, const Context& context);

} // namespace qv::isfheader
