/*
 * Walks an LZFSE stream block by block, picking a decoder by the 4-byte magic and gathering the
 * decoded bytes in one vector through Output. The raw decoder shows the pattern: check the header,
 * open the block with its declared size, append, close it, and return the offset of the next
 * magic. Bad input leaves by LzfseError, so a caller gets a complete result or none.
 */
#include "platform/compression/LzfseDetail.h"

namespace qv {

namespace lzfse {

void Output::beginBlock (std::uint32_t rawBytes)
{
    // Appends stop at blockEnd, which is within the cap, so out.size() cannot exceed maxOutput and
    // the subtraction cannot wrap.
    if (rawBytes > maxOutput - out.size())
        throw LzfseError ("the decoded data exceeds the limit of " + std::to_string (maxOutput) + " bytes");
    blockEnd = out.size() + rawBytes;
    // The declared size is already bounded by the cap, so reserving it is safe.
    out.reserve (blockEnd);
}

void Output::endBlock() const
{
    if (out.size() != blockEnd)
        throw LzfseError ("a block produced fewer bytes than it declares");
}

void Output::reserveRoom (std::size_t count) const
{
    if (count > blockEnd - out.size())
        throw LzfseError ("a block produces more bytes than it declares");
}

void Output::literals (const std::uint8_t* bytes, std::size_t count)
{
    reserveRoom (count);
    out.insert (out.end(), bytes, bytes + count);
}

void Output::match (std::uint64_t distance, std::size_t count)
{
    if (distance == 0 || distance > out.size())
        throw LzfseError ("a match reaches before the start of the data");
    reserveRoom (count);
    std::size_t from = out.size() - std::size_t (distance);
    // Going byte by byte lets the copy read what it has just appended: after "ab", distance 2 and
    // count 5 add "ababa".
    for (std::size_t i = 0; i < count; ++i)
        out.push_back (out[from + i]);
}

namespace {

std::size_t decodeRawBlock (std::span<const std::uint8_t> stream, std::size_t at, Output& output)
{
    if (stream.size() - at < 8)
        throw LzfseError ("truncated raw block header");
    const std::uint32_t count = readU32 (stream.data() + at + 4);
    // The 8 header bytes are known to be there, so this difference cannot wrap; a truncated block
    // is refused before anything is reserved.
    if (count > stream.size() - at - 8)
        throw LzfseError ("truncated raw block");
    output.beginBlock (count);
    output.literals (stream.data() + at + 8, count);
    output.endBlock();
    return at + 8 + count;
}

} // namespace

} // namespace lzfse

std::vector<std::uint8_t> lzfseDecode (std::span<const std::uint8_t> stream, std::size_t maxOutput)
{
    using namespace lzfse;
    std::vector<std::uint8_t> bytes;
    Output output (bytes, maxOutput);
    std::size_t at = 0;
    for (;;)
    {
        // An empty stream fails here too, since the end marker is required.
        if (stream.size() - at < 4)
            throw LzfseError ("the stream ends without an end-of-stream marker");
        switch (readU32 (stream.data() + at))
        {
            case endMagic:
                return bytes;           // anything after the marker is not ours to read
            case rawMagic:
                at = decodeRawBlock (stream, at, output);
                break;
            case lzvnMagic:
                at = decodeLzvnBlock (stream, at, output);
                break;
            case fseV1Magic:
            case fseV2Magic:
                at = decodeFseBlock (stream, at, output);
                break;
            default:
                throw LzfseError ("unknown block magic at offset " + std::to_string (at));
        }
    }
}

} // namespace qv
