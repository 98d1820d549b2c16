#include "platform/compression/Xz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t generousCap = 64u << 20;

Bytes text (const std::string& s) { return Bytes (s.begin(), s.end()); }

Bytes randomBytes (std::size_t size, std::uint32_t seed)
{
    std::mt19937 random (seed);
    Bytes bytes (size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t> (random());
    return bytes;
}

// "hello\n" as `xz -6` writes it: the container as other programs make it, not only ours.
const Bytes helloFromXzTool {
    0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00, 0x00, 0x04, 0xe6, 0xd6, 0xb4, 0x46,
    0x02, 0x00, 0x21, 0x01, 0x16, 0x00, 0x00, 0x00, 0x74, 0x2f, 0xe5, 0xa3,
    0x01, 0x00, 0x05, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x0a, 0x00, 0x00, 0x00,
    0xa5, 0x60, 0x97, 0xf1, 0x94, 0xf6, 0xfd, 0xe0, 0x00, 0x01, 0x1e, 0x06,
    0xc1, 0x2f, 0xa4, 0x1d, 0x1f, 0xb6, 0xf3, 0x7d, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x04, 0x59, 0x5a,
};

// The CRC-32 that guards xz headers, to forge a header whose fields are valid but hostile.
std::uint32_t crc32 (const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Sets the LZMA2 dictionary byte of the first block header and re-signs the header. Expects
// the layout a single-threaded encoder writes: no size fields, one LZMA2 filter.
Bytes withDictionaryByte (Bytes stream, std::uint8_t dictionary)
{
    constexpr std::size_t blockHeader = 12;
    const std::size_t headerSize = (std::size_t (stream[blockHeader]) + 1) * 4;
    EXPECT_EQ (stream[blockHeader + 1], 0x00);
    EXPECT_EQ (stream[blockHeader + 2], 0x21);
    stream[blockHeader + 4] = dictionary;
    const std::uint32_t crc = crc32 (&stream[blockHeader], headerSize - 4);
    for (int i = 0; i < 4; ++i)
        stream[blockHeader + headerSize - 4 + std::size_t (i)] = static_cast<std::uint8_t> (crc >> (8 * i));
    return stream;
}

TEST (Xz, RoundTripsAndWritesTheXzContainer)
{
    struct Case
    {
        const char* what;
        Bytes data;
    };
    std::string repeated;
    for (int i = 0; repeated.size() < (1u << 20); ++i)
        repeated += "{\"name\":\"Tunnel\",\"value\":" + std::to_string (i % 97) + "},";
    const Case cases[] = {
        { "empty", {} },
        { "one byte", { 0x41 } },
        { "tiny text", text ("hello\n") },
        { "1 MiB of random bytes", randomBytes (1u << 20, 11) },
        { "1 MiB of repetitive text", text (repeated) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Bytes stream = xzEncode (c.data);
        ASSERT_GE (stream.size(), 32u);
        EXPECT_EQ (Bytes (stream.begin(), stream.begin() + 6), (Bytes { 0xfd, '7', 'z', 'X', 'Z', 0x00 }));
        EXPECT_EQ (Bytes (stream.end() - 2, stream.end()), text ("YZ"));
        EXPECT_EQ (xzDecode (stream, generousCap), c.data);
    }
}

TEST (Xz, DecodesTheStreamOfTheXzTool)
{
    EXPECT_EQ (xzDecode (helloFromXzTool, generousCap), text ("hello\n"));
}

TEST (Xz, OutputCapIsExactAndRefusesRatherThanTruncates)
{
    const Bytes data (1u << 20, 0);
    const Bytes stream = xzEncode (data);
    EXPECT_EQ (xzDecode (stream, data.size()).size(), data.size());
    EXPECT_THROW (xzDecode (stream, data.size() - 1), XzError);
    EXPECT_THROW (xzDecode (stream, 1000), XzError);
    EXPECT_THROW (xzDecode (helloFromXzTool, 0), XzError);
    EXPECT_EQ (xzDecode (xzEncode ({}), 0), Bytes {});
}

TEST (Xz, EveryTruncationIsRefused)
{
    // Every cut of a small stream; for a long one, every cut through its headers, index and
    // footer and a spread of cuts through its data (each decoder reserves its dictionary, so
    // every cut would make the test slow under sanitizers).
    for (const Bytes& stream : { helloFromXzTool, xzEncode (randomBytes (100000, 3)) })
    {
        std::vector<std::size_t> lengths;
        for (std::size_t length = 0; length < stream.size(); ++length)
            if (length < 80 || stream.size() - length <= 80 || length % 997 == 0)
                lengths.push_back (length);
        for (const std::size_t length : lengths)
        {
            const Bytes prefix (stream.begin(), stream.begin() + std::ptrdiff_t (length));
            EXPECT_THROW (xzDecode (prefix, generousCap), XzError) << "length " << length;
        }
    }
}

TEST (Xz, EveryFlippedByteIsRefused)
{
    // Every part of the container is covered by a CRC-32 or the CRC-64 of the data, so no
    // damage goes unnoticed.
    const Bytes original = xzEncode (text ("{\"chain\":{\"name\":\"Kaleidoscope\"},\"is_feedback\":true}"));
    for (std::size_t offset = 0; offset < original.size(); ++offset)
        for (std::uint8_t mask : { std::uint8_t (0x01), std::uint8_t (0x80), std::uint8_t (0xFF) })
        {
            Bytes stream = original;
            stream[offset] ^= mask;
            EXPECT_THROW (xzDecode (stream, generousCap), XzError) << "offset " << offset << " mask " << int (mask);
        }
}

TEST (Xz, RefusesWhatIsNotExactlyOneStream)
{
    struct Case
    {
        const char* what;
        Bytes stream;
    };
    Bytes twoStreams = helloFromXzTool;
    twoStreams.insert (twoStreams.end(), helloFromXzTool.begin(), helloFromXzTool.end());
    Bytes trailingByte = helloFromXzTool;
    trailingByte.push_back ('x');
    Bytes streamPadding = helloFromXzTool;
    streamPadding.insert (streamPadding.end(), 4, 0);
    const Case cases[] = {
        { "nothing", {} },
        { "plain text", text ("hello, this is not compressed") },
        { "a trailing byte", trailingByte },
        { "stream padding", streamPadding },
        { "two streams", twoStreams },
    };
    for (const Case& c : cases)
        EXPECT_THROW (xzDecode (c.stream, generousCap), XzError) << c.what;
}

TEST (Xz, DecoderMemoryIsLimited)
{
    // A valid header may name a dictionary of nearly 4 GiB; the decoder must not reserve it.
    const Bytes huge = withDictionaryByte (helloFromXzTool, 40);
    try
    {
        xzDecode (huge, generousCap);
        FAIL() << "a 4 GiB dictionary was accepted";
    }
    catch (const XzError& error)
    {
        EXPECT_NE (std::string (error.what()).find ("memory"), std::string::npos) << error.what();
    }
    // The 64 MiB dictionary of the strongest standard preset is still read.
    EXPECT_EQ (xzDecode (withDictionaryByte (helloFromXzTool, 28), generousCap), text ("hello\n"));
}

} // namespace
} // namespace qv
