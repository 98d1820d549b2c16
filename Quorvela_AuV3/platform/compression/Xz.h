#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// An xz stream that cannot be made or read: malformed, truncated, failing its check, asking
// for more decoder memory than allowed, or larger than the caller allows.
class XzError : public std::runtime_error
{
public:
    explicit XzError (const std::string& reason) : std::runtime_error ("xz: " + reason) {}
};

// The most memory the decoder may use. A stream's header names its dictionary size, and a
// hostile one could ask for gigabytes; this admits every standard preset (9 needs 65 MiB).
inline constexpr std::uint64_t xzDecoderMemoryLimit = 96ull << 20;

// Encodes bytes as one xz stream (LZMA2 at the default preset 6, CRC64 check), the container
// that xz(1) writes. Throws XzError.
std::vector<std::uint8_t> xzEncode (std::span<const std::uint8_t> data);

// Decodes exactly one whole xz stream. The input is untrusted: the stream must end where the
// input ends, its integrity check must match, and an output larger than maxOutput bytes is
// refused rather than cut short. Throws XzError.
std::vector<std::uint8_t> xzDecode (std::span<const std::uint8_t> stream, std::size_t maxOutput);

} // namespace qv
