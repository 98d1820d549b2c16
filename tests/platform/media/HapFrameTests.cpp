// Hap frames read from their packets: plain, Snappy and chunked sections with and without offset
// tables, long section headers, and the damaged and hostile frames that must fail with a reason
// instead of reading or writing outside their bounds.

#include "platform/media/HapFrame.h"

#include <gtest/gtest.h>
#include <snappy-c.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An 8 × 4 picture: two blocks.
constexpr int width = 8;
constexpr int height = 4;

// Builds a section as a header followed by its data. The short header is a 24-bit little-endian
// size and the type, so 16 bytes of type 0xAB start 10 00 00 AB. The long one has zero in those
// three size bytes and a 32-bit size after the type: 00 00 00 AB 10 00 00 00.
Bytes section (std::uint8_t type, const Bytes& data, bool longHeader = false)
{
    // The size counts the data alone, without the 4 or 8 bytes of the header.
    const auto size = static_cast<std::uint32_t> (data.size());
    Bytes bytes;
    if (longHeader)
        bytes = { 0, 0, 0, type, static_cast<std::uint8_t> (size), static_cast<std::uint8_t> (size >> 8),
                  static_cast<std::uint8_t> (size >> 16), static_cast<std::uint8_t> (size >> 24) };
    else
        bytes = { static_cast<std::uint8_t> (size), static_cast<std::uint8_t> (size >> 8), static_cast<std::uint8_t> (size >> 16), type };
    bytes.insert (bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes joined (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Cuts bytes off the end but leaves the size in the header as it was, so the section promises more
// than it holds. The count must not exceed the length, or the subtraction wraps around.
Bytes withoutLast (Bytes bytes, std::size_t count)
{
    bytes.resize (bytes.size() - count);
    return bytes;
}

Bytes compressed (const Bytes& data)
{
    // Snappy takes this as the room available and sets it to the bytes written, so the buffer
    // starts at the worst case and is trimmed afterwards.
    std::size_t length = snappy_max_compressed_length (data.size());
    Bytes out (length);
    EXPECT_EQ (snappy_compress (reinterpret_cast<const char*> (data.data()), data.size(), reinterpret_cast<char*> (out.data()), &length),
               SNAPPY_OK);
    out.resize (length);
    return out;
}

Bytes littleEndian (std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (const auto value : values)
        bytes.insert (bytes.end(), { static_cast<std::uint8_t> (value), static_cast<std::uint8_t> (value >> 8),
                                     static_cast<std::uint8_t> (value >> 16), static_cast<std::uint8_t> (value >> 24) });
    return bytes;
}

// Two DXT1 blocks that tell their bytes apart.
const Bytes blocks { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
// Each half is one 8-byte DXT1 block. Both are copied from blocks while the program starts, so
// they must stay below it in this file.
const Bytes firstHalf (blocks.begin(), blocks.begin() + 8);
const Bytes secondHalf (blocks.begin() + 8, blocks.end());

// Builds a 0xCB section: first a 0x01 section with the tables, then the chunk data. Table 0x02
// holds one compressor byte for each chunk, here 0x0A for the plain first and 0x0B for the Snappy
// second; 0x03 holds their stored sizes and 0x04, if present, their offsets.
Bytes chunkedFrame (bool withOffsets)
{
    // The second chunk is stored first when the offset table says where each one lies.
    const auto first = firstHalf;
    const auto second = compressed (secondHalf);
    // The tables list the chunks in picture order either way. With offsets the first chunk lies at
    // second.size() and the second at 0; without them the reader must take the chunks one after
    // the other, so they are stored in order.
    const auto data = withOffsets ? joined ({ second, first }) : joined ({ first, second });
    auto tables = joined ({ section (0x02, { 0x0A, 0x0B }),
                            section (0x03, littleEndian ({ static_cast<std::uint32_t> (first.size()), static_cast<std::uint32_t> (second.size()) })) });
    if (withOffsets)
        tables = joined ({ tables, section (0x04, littleEndian ({ static_cast<std::uint32_t> (second.size()), 0 })) });
    return section (0xCB, joined ({ section (0x01, tables), data }));
}

TEST (HapFrame, ReadsEveryWayTheTextureCanBeStored)
{
    // The same 16 bytes are wrapped in five ways, so each case must give back identical blocks
    // whatever the container.
    struct Case
    {
        const char* label;
        Bytes frame;
    };
    for (const auto& each : { Case { "uncompressed", section (0xAB, blocks) },
                              Case { "snappy", section (0xBB, compressed (blocks)) },
                              Case { "eight-byte header", section (0xAB, blocks, true) },
                              Case { "chunks in order", chunkedFrame (false) },
                              Case { "chunks by offset", chunkedFrame (true) } })
    {
        HapPicture picture;
        const auto read = readHapFrame (each.frame, width, height, picture);
        ASSERT_TRUE (read) << each.label << ": " << read.error().message;
        ASSERT_EQ (picture.count, 1u) << each.label;
        EXPECT_EQ (picture.textures[0].format, HapTextureFormat::rgbDXT1) << each.label;
        EXPECT_EQ (picture.textures[0].blocks, blocks) << each.label;
    }
}

TEST (HapFrame, ReadsTheFormatOfEachSectionType)
{
    // Enough for the largest case. The picture's two blocks take 8 bytes each in DXT1 and RGTC1,
    // 16 in all, and 16 bytes each in the two DXT5 formats, 32 in all.
    const Bytes fourBlocks (32, 7);
    struct Case
    {
        std::uint8_t type;
        HapTextureFormat format;
        std::size_t bytes;
    };
    // The low four bits of the type select the texture format; the high four, 0xA here, mean the
    // data is stored uncompressed.
    for (const auto& each : { Case { 0xAB, HapTextureFormat::rgbDXT1, 16 }, Case { 0xAE, HapTextureFormat::rgbaDXT5, 32 },
                              Case { 0xAF, HapTextureFormat::scaledYCoCgDXT5, 32 }, Case { 0xA1, HapTextureFormat::alphaRGTC1, 16 } })
    {
        HapPicture picture;
        const Bytes data (fourBlocks.begin(), fourBlocks.begin() + static_cast<std::ptrdiff_t> (each.bytes));
        ASSERT_TRUE (readHapFrame (section (each.type, data), width, height, picture)) << int (each.type);
        EXPECT_EQ (picture.textures[0].format, each.format) << int (each.type);
    }
}

TEST (HapFrame, RefusesDamagedAndHostileFrames)
{
    // The reason is a fragment the error message must contain, so a frame refused by a different
    // check than the intended one fails the test.
    struct Case
    {
        const char* label;
        Bytes frame;
        const char* reason;
    };
    // Snappy data starts with its unpacked length, seven bits to a byte. The single byte for 16
    // becomes 80 80 80 01, which reads as 1 << 21 = 2097152 bytes for a picture that needs 16.
    Bytes lyingSnappy = compressed (blocks);
    lyingSnappy[0] = 0x80; // a varint length of far more than the picture holds
    lyingSnappy.insert (lyingSnappy.begin() + 1, { 0x80, 0x80, 0x01 });
    // A compressor table for one plain chunk. Paired with two sizes it makes tables that disagree;
    // paired with one size it is valid and leaves the offset as the only error.
    const auto goodTables = section (0x02, { 0x0A });
    // The truncated section promises 16 bytes and has 12. The chunk offset 0xFFFFFFF0 plus its
    // size of 16 is exactly 2^32, which wraps to 0 in 32-bit arithmetic, so a bounds check done in
    // 32 bits would let it pass. The Snappy garbage declares the expected 16 bytes, so its
    // contents and not its length are what is wrong.
    for (const auto& each : {
             Case { "header cut off", { 0x10, 0x00 }, "cut off" },
             Case { "long header cut off", { 0, 0, 0, 0xAB, 1 }, "cut off" },
             Case { "section larger than the packet", withoutLast (section (0xAB, blocks), 4), "larger than the frame" },
             Case { "texture one byte short", section (0xAB, Bytes (blocks.begin(), blocks.end() - 1)), "where the picture needs" },
             Case { "texture one byte long", section (0xAB, joined ({ blocks, { 0 } })), "larger than the picture" },
             Case { "snappy larger than the picture", section (0xBB, lyingSnappy), "does not fit the picture" },
             Case { "snappy garbage", section (0xBB, { 0x10, 0xFF, 0xFF, 0xFF }), "Snappy" },
             Case { "unknown compressor", section (0xDB, blocks), "compressor" },
             Case { "BC7", section (0xAC, Bytes (32, 0)), "does not take" },
             Case { "chunks without instructions", section (0xCB, joined ({ section (0x05, { 0 }), blocks })), "without decode instructions" },
             Case { "chunk tables disagree", section (0xCB, joined ({ section (0x01, joined ({ goodTables, section (0x03, littleEndian ({ 8, 8 })) })), blocks })), "do not agree" },
             Case { "chunk outside the frame", section (0xCB, joined ({ section (0x01, joined ({ goodTables, section (0x03, littleEndian ({ 16 })), section (0x04, littleEndian ({ 0xFFFFFFF0u })) })), blocks })), "outside the frame" },
             Case { "two colour images", section (0x0D, joined ({ section (0xAB, blocks), section (0xAB, blocks) })), "not scaled YCoCg with alpha" },
             Case { "three images", section (0x0D, joined ({ section (0xA1, blocks), section (0xA1, blocks), section (0xA1, blocks) })), "more than two" },
         })
    {
        HapPicture picture;
        const auto read = readHapFrame (each.frame, width, height, picture);
        ASSERT_FALSE (read) << each.label;
        EXPECT_NE (read.error().message.find (each.reason), std::string::npos) << each.label << ": " << read.error().message;
        // A refused frame must leave no textures counted, even if part of it was read before the
        // error, so a caller cannot take half a picture for a whole one.
        EXPECT_EQ (picture.count, 0u) << each.label;
    }
}

} // namespace
} // namespace qv
