#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A stream that cannot be decoded: malformed, truncated, or larger than the caller allows.
class LzfseError : public std::runtime_error
{
public:
    explicit LzfseError (const std::string& reason) : std::runtime_error ("LZFSE: " + reason) {}
};

// Decodes a whole LZFSE stream (raw, LZVN and LZFSE blocks up to the end-of-stream marker).
// The input is untrusted: every field is checked, nothing is read outside the span, and the
// output never grows beyond maxOutput bytes. Throws LzfseError.
std::vector<std::uint8_t> lzfseDecode (std::span<const std::uint8_t> stream, std::size_t maxOutput);

// Encodes bytes as an LZFSE stream: LZVN or raw below 4 KiB, LZFSE blocks above (each stored
// raw where that is smaller). lzfseDecode reads it back exactly.
std::vector<std::uint8_t> lzfseEncode (std::span<const std::uint8_t> data);

} // namespace qv
