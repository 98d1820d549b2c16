#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Standard base64: the RFC 4648 alphabet with "=" padding, one line with no breaks.
// Stateless; usable on any thread.
std::string base64Encode (std::span<const std::uint8_t> bytes);
std::string base64Encode (std::string_view bytes);

// Strict decoding: none for any character outside the alphabet (whitespace and line breaks
// included), a length that is not a multiple of four, padding anywhere but the last one or
// two places, and set bits in the unused tail of the last character, so every byte sequence
// has exactly one accepted text.
std::optional<std::vector<std::uint8_t>> base64Decode (std::string_view text);

} // namespace qv
