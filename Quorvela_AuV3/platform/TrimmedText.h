#pragma once

#include <string_view>

namespace qv {

// The text without the spaces, tabs and line ends round it, as header values and key files
// carry them.
constexpr std::string_view trimmed (std::string_view text) noexcept
{
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

} // namespace qv
