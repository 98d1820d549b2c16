#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The compression of a compressed text. The values are the integer codes that travel with
// the texts: LZFSE for the chain code of shared chains, LZMA (as an xz stream) for the
// screenshot images stored in chain presets.
enum class CompressionAlgorithm : int
{
    lzfse = 0,
    lzma = 2,
};

// The largest text a compressed text may expand to. Chain codes and preset images come from
// files and peers, so a small stream that expands without end is refused, not followed.
inline constexpr std::size_t maxDecompressedTextSize = 16u << 20;

// UTF-8 text -> compressed bytes -> standard base64 on one line. None when the text is not
// valid UTF-8 (nothing printed) or when compressing fails ("Compression error: ..." printed).
// Stateless; any thread.
std::optional<std::string> compressToBase64 (CompressionAlgorithm algorithm, std::string_view text);

// The reverse. None without a printed line when the text is not strict base64 (a line break
// is enough) or the result is not valid UTF-8; none with "Decompression error: ..." printed
// when the stream is damaged or expands past maxDecompressedTextSize. Stateless; any thread.
std::optional<std::string> decompressFromBase64 (CompressionAlgorithm algorithm, std::string_view text);

} // namespace qv
