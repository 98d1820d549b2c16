/*
 * Turns UTF-8 text into compressed base64 text and back. The text is checked for strict UTF-8
 * before compressing and again after decompressing, and a std::exception from a codec becomes a
 * printed line and an empty optional. The algorithm argument only picks the codec and is not added
 * to the text, so a reader must pass the same one the writer used.
 */
#include "project/ChainCode.h"

#include "platform/Console.h"
#include "platform/coding/Base64.h"
#include "platform/compression/Lzfse.h"
#include "platform/compression/Xz.h"

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> bytesOf (std::string_view text)
{
    // A view, not a copy: the text must outlive the span.
    return { reinterpret_cast<const std::uint8_t*> (text.data()), text.size() };
}

// Strict UTF-8: shortest forms only, no surrogate halves, nothing above U+10FFFF.
bool isValidUtf8 (std::span<const std::uint8_t> bytes) noexcept
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t length = 0;
        // The range of the first continuation byte carries the overlong, surrogate and
        // upper-limit checks; the later ones are plain 0x80-0xBF.
        std::uint8_t low = 0x80, high = 0xBF;
        // For example, U+D800 would be ED A0 80, and A0 is above the 9F allowed after ED, so it is
        // refused. C0 80, an overlong zero, fails at once because C0 matches no branch.
        if (lead >= 0xC2 && lead <= 0xDF)       length = 2;
        else if (lead == 0xE0)                  { length = 3; low = 0xA0; }
        else if (lead == 0xED)                  { length = 3; high = 0x9F; }
        else if (lead >= 0xE1 && lead <= 0xEF)  length = 3;
        else if (lead == 0xF0)                  { length = 4; low = 0x90; }
        else if (lead == 0xF4)                  { length = 4; high = 0x8F; }
        else if (lead >= 0xF1 && lead <= 0xF3)  length = 4;
        else                                    return false;

        // The subtraction cannot wrap, since i is below the size here. The check keeps the reads
        // below inside the span when a sequence is cut off at the end.
        if (bytes.size() - i < length)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

Bytes compress (CompressionAlgorithm algorithm, std::span<const std::uint8_t> data)
{
    switch (algorithm)
    {
        case CompressionAlgorithm::lzfse: return lzfseEncode (data);
        case CompressionAlgorithm::lzma:  return xzEncode (data);
    }
    // Reached when the enum holds a value without a case, such as 1 cast from an integer;
    // compressToBase64 catches this and returns none.
    throw std::invalid_argument ("unknown compression algorithm " + std::to_string (int (algorithm)));
}

Bytes decompress (CompressionAlgorithm algorithm, std::span<const std::uint8_t> stream)
{
    switch (algorithm)
    {
        // The limit passed to both decoders is 16 << 20 = 16,777,216 bytes of output.
        case CompressionAlgorithm::lzfse: return lzfseDecode (stream, maxDecompressedTextSize);
        case CompressionAlgorithm::lzma:  return xzDecode (stream, maxDecompressedTextSize);
    }
    throw std::invalid_argument ("unknown compression algorithm " + std::to_string (int (algorithm)));
}

} // namespace

std::optional<std::string> compressToBase64 (CompressionAlgorithm algorithm, std::string_view text)
{
    if (! isValidUtf8 (bytesOf (text)))
        return std::nullopt;

    try
    {
        return base64Encode (compress (algorithm, bytesOf (text)));
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Compression error: ") + error.what());
        return std::nullopt;
    }
}

std::optional<std::string> decompressFromBase64 (CompressionAlgorithm algorithm, std::string_view text)
{
    const auto stream = base64Decode (text);
    if (! stream)
        return std::nullopt;

    Bytes decoded;
    try
    {
        decoded = decompress (algorithm, *stream);
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Decompression error: ") + error.what());
        return std::nullopt;
    }

    if (! isValidUtf8 (decoded))
        return std::nullopt;
    return std::string (decoded.begin(), decoded.end());
}

} // namespace qv
