/*
 * Exercises the LZFSE decoder with stored reference streams, with damaged copies of them, and with
 * streams assembled byte by byte from small block builders. A stream is a run of blocks, each
 * opened by a four-byte magic, closed by an end marker. Well-formed streams must give the exact
 * bytes, and broken ones must throw LzfseError rather than return partial output. The one
 * exception is the test that flips every byte, where altered output is allowed as long as it stays
 * within the cap.
 */
#include "platform/compression/Lzfse.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 64 MiB, well above what the valid streams here produce, so the cap does not decide their
// outcome.
constexpr std::size_t generousCap = 64u << 20;

// A file that cannot be opened is reported as a failure but does not stop the test; the caller
// then gets an empty vector. Binary mode and stream buffer iterators keep line endings and
// whitespace bytes as they are.
Bytes readVector (const std::string& name)
{
    std::ifstream in (test::sourcePath ("tests/platform/compression/lzfse") / name, std::ios::binary);
    EXPECT_TRUE (in.good()) << name;
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

// The left side is taken by value and extended, so a chain of pluses builds up a stream from left
// to right without changing its operands.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Bytes text (const std::string& s) { return Bytes (s.begin(), s.end()); }

// Little-endian, as the block headers store their fields: 10 becomes 0A 00 00 00.
Bytes u32 (std::uint32_t v)
{
    return { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
}

const Bytes endOfStream = text ("bvx$");

Bytes rawBlock (const Bytes& data) { return text ("bvx-") + u32 (std::uint32_t (data.size())) + data; }

// The declared payload size includes the eight-byte end opcode added here. Two opcode bytes
// therefore give a payload size of 10. rawBytes is written unchecked, which lets tests declare a
// size that the opcodes do not produce.
Bytes lzvnBlock (std::uint32_t rawBytes, const Bytes& opcodes)
{
    const Bytes end { 0x06, 0, 0, 0, 0, 0, 0, 0 };
    return text ("bvxn") + u32 (rawBytes) + u32 (std::uint32_t (opcodes.size() + end.size())) + opcodes + end;
}

// Each name stands for two files: the plain input and, with .lzfse appended, its encoded stream.
const char* const referenceVectors[] = {
    "one-byte.txt", "tiny-repeat.txt", "chain-preset.json", "text-64k.txt",
    "random-16k.bin", "mixed-300k.bin", "zeros-1m.bin",
};

TEST (LzfseDecode, EveryReferenceStreamDecodesToItsInputAndRespectsTheCap)
{
    for (const char* name : referenceVectors)
    {
        SCOPED_TRACE (name);
        const Bytes input = readVector (name);
        const Bytes stream = readVector (std::string (name) + ".lzfse");
        EXPECT_EQ (lzfseDecode (stream, generousCap), input);
        // A cap of exactly the size is enough; one byte less is refused.
        EXPECT_EQ (lzfseDecode (stream, input.size()).size(), input.size());
        // The inputs must not be empty, as the subtraction would wrap to a huge cap. For the
        // one-byte input the cap becomes 0.
        EXPECT_THROW (lzfseDecode (stream, input.size() - 1), LzfseError);
    }
}

TEST (LzfseDecode, EveryTruncationIsRefused)
{
    // Each stream ends with its end marker, so no proper prefix is a whole stream.
    for (const char* name : { "one-byte.txt", "tiny-repeat.txt", "chain-preset.json", "zeros-1m.bin", "text-64k.txt" })
    {
        SCOPED_TRACE (name);
        const Bytes stream = readVector (std::string (name) + ".lzfse");
        // Long streams are cut at every seventh length to limit the run time, short ones at each
        // length from 0 up. The full length is never reached.
        const std::size_t step = stream.size() > 4000 ? 7 : 1;
        for (std::size_t length = 0; length < stream.size(); length += step)
        {
            // A copy of exactly the prefix, so reading past it would be caught by sanitizers.
            const Bytes prefix (stream.begin(), stream.begin() + std::ptrdiff_t (length));
            EXPECT_THROW (lzfseDecode (prefix, generousCap), LzfseError) << "length " << length;
        }
    }
}

TEST (LzfseDecode, CorruptedHeadersAreRefused)
{
    struct Flip
    {
        const char* vector;
        std::size_t offset;
        std::uint8_t mask;
        const char* what;
    };
    // Offsets and masks depend on the exact bytes of the stored streams, so a regenerated stream
    // can make a row hit something else. For example, 0x38 XOR 0x40 gives the undefined opcode
    // 0x78, and the distance byte 6 XOR 0x06 gives 0.
    const Flip flips[] = {
        { "one-byte.txt", 0, 0x01, "block magic" },
        { "one-byte.txt", 4, 0x02, "raw size past the input" },
        { "one-byte.txt", 9, 0x01, "end marker" },
        { "tiny-repeat.txt", 4, 0x01, "LZVN output size" },
        { "tiny-repeat.txt", 8, 0x04, "LZVN payload size" },
        { "tiny-repeat.txt", 0x13, 0x40, "LZVN opcode now undefined (0x78)" },
        { "tiny-repeat.txt", 0x14, 0x06, "LZVN distance now zero" },
        { "tiny-repeat.txt", 0x18, 0x01, "LZVN end opcode" },
        { "chain-preset.json", 4, 0x01, "LZFSE output size" },
        { "chain-preset.json", 8, 0x01, "literal count not a multiple of four" },
        { "chain-preset.json", 0x0F, 0x40, "literal bits turn set data bits into padding" },
        { "chain-preset.json", 0x18, 0x10, "header size" },
        { "chain-preset.json", 0x20, 0x02, "first frequency" },
        { "chain-preset.json", 0x1B, 0x10, "header size past the input" },
        { "chain-preset.json", 0x1D, 0x02, "L state out of range" },
        { "zeros-1m.bin", 4, 0x01, "LZFSE output size" },
    };
    for (const Flip& flip : flips)
    {
        SCOPED_TRACE (std::string (flip.vector) + ": " + flip.what);
        Bytes stream = readVector (std::string (flip.vector) + ".lzfse");
        // Stops before the write below could go past the end, as it would if the stream file were
        // missing and read as empty.
        ASSERT_LT (flip.offset, stream.size());
        stream[flip.offset] ^= flip.mask;
        EXPECT_THROW (lzfseDecode (stream, generousCap), LzfseError);
    }
}

TEST (LzfseDecode, AnyFlippedByteGivesAnErrorOrBoundedOutputNeverACrash)
{
    // Payload damage can decode to different bytes (the format has no checksum); what must
    // hold is that the decoder stays inside its buffers and its cap.
    for (const char* name : { "tiny-repeat.txt", "chain-preset.json", "zeros-1m.bin" })
    {
        SCOPED_TRACE (name);
        const Bytes original = readVector (std::string (name) + ".lzfse");
        // 2 MiB leaves room for the undamaged output, so a flip that changes little can still
        // decode in full.
        const std::size_t cap = 2u << 20;
        for (std::size_t offset = 0; offset < original.size(); ++offset)
            for (std::uint8_t mask : { std::uint8_t (0x01), std::uint8_t (0x80), std::uint8_t (0xFF) })
            {
                // A fresh copy each time, so that exactly one byte differs from the original.
                Bytes stream = original;
                stream[offset] ^= mask;
                // Only LzfseError is accepted. Any other exception, such as a failed allocation
                // from a damaged size field, escapes and fails the test.
                try
                {
                    EXPECT_LE (lzfseDecode (stream, cap).size(), cap);
                }
                catch (const LzfseError&)
                {
                }
            }
    }
}

TEST (LzfseDecode, HandBuiltStreams)
{
    struct Case
    {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    // A block's declared size counts its own output only: the match block declares 4 although the
    // stream yields 6 bytes. In opcode 0x08 the middle three bits are 1, and the length is that
    // plus 3. The low half of 0xE3 is a count of three literals, while 0x0E and 0x16 produce
    // nothing.
    const Case good[] = {
        { "no blocks", endOfStream, {} },
        { "bytes after the end marker are ignored", endOfStream + text ("junk"), {} },
        { "empty raw block", rawBlock ({}) + endOfStream, {} },
        { "blocks concatenate", rawBlock (text ("ab")) + rawBlock (text ("cd")) + endOfStream, text ("abcd") },
        // An LZVN match may copy from an earlier block: small distance 2, length 4.
        { "match across blocks", rawBlock (text ("xy")) + lzvnBlock (4, { 0x08, 0x02 }) + endOfStream, text ("xyxyxy") },
        { "LZVN nops and literals", lzvnBlock (3, { 0x0E, 0xE3, 'a', 'b', 'c', 0x16 }) + endOfStream, text ("abc") },
        // Medium distance: L = 1, M = 3 + 3 = 6, D = 1.
        { "LZVN medium distance", lzvnBlock (7, { 0xA8, 0x04 | 0x03, 0x00, 'z' }) + endOfStream, text ("zzzzzzz") },
    };
    for (const Case& c : good)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (lzfseDecode (c.stream, generousCap), c.expected);
    }

    // The expected bytes stay empty here because they are not looked at. Opcode 0xF3 copies three
    // bytes from the previous distance; "ab" is there to copy from, but the block has set no
    // distance. Opcode 0xEF asks for 15 literals while only 3 bytes and the 8-byte end opcode
    // remain. The size 0xFFFFFFFF is far over the cap. In the packed header the lone 1 sets the
    // match count, and a header size of 32 leaves no room for tables.
    const Case bad[] = {
        { "empty input", {}, {} },
        { "unknown magic", text ("bvx3") + endOfStream, {} },
        { "no end marker", rawBlock (text ("ab")), {} },
        { "raw block past the input", text ("bvx-") + u32 (10) + text ("abc"), {} },
        { "match before the start", lzvnBlock (4, { 0x08, 0x02 }) + endOfStream, {} },
        { "match-only opcode with no distance yet", rawBlock (text ("ab")) + lzvnBlock (3, { 0xF3 }) + endOfStream, {} },
        { "LZVN produces less than declared", lzvnBlock (4, { 0xE3, 'a', 'b', 'c' }) + endOfStream, {} },
        { "LZVN produces more than declared", lzvnBlock (2, { 0xE3, 'a', 'b', 'c' }) + endOfStream, {} },
        { "LZVN literals run into the end opcode", lzvnBlock (3, { 0xEF, 'a', 'b', 'c' }) + endOfStream, {} },
        { "LZVN bytes after its end opcode",
          text ("bvxn") + u32 (0) + u32 (9) + Bytes { 0x06, 0, 0, 0, 0, 0, 0, 0, 0 } + endOfStream, {} },
        { "LZVN block huge output size", lzvnBlock (0xFFFFFFFFu, { 0xE1, 'a' }) + endOfStream, {} },
        { "packed LZFSE header without tables yet with matches",
          text ("bvx2") + u32 (0) + Bytes { 0, 0, 0, 0, 0, 1, 0, 0 } + Bytes (8, 0)
              + Bytes { 32, 0, 0, 0, 0, 0, 0, 0 } + endOfStream, {} },
    };
    for (const Case& c : bad)
    {
        SCOPED_TRACE (c.what);
        EXPECT_THROW (lzfseDecode (c.stream, generousCap), LzfseError);
    }
}

TEST (LzfseDecode, PackedHeaderWithoutTablesIsAnEmptyBlock)
{
    // A block that codes nothing may leave its frequency tables out.
    const Bytes block = text ("bvx2") + u32 (0) + Bytes (16, 0) + Bytes { 32, 0, 0, 0, 0, 0, 0, 0 };
    // The raw block in front shows that the empty one adds nothing and that decoding carries on to
    // the end marker.
    EXPECT_EQ (lzfseDecode (rawBlock (text ("q")) + block + endOfStream, generousCap), text ("q"));
}

// A plain-header LZFSE block whose tables give every state to one symbol, so no bits are
// read and the payloads are empty: each literal is 'literal', each triple is (l, m, d).
struct PlainBlock
{
    // The defaults agree with each other: one triple of 4 literals and a match of 6 gives 10
    // bytes. A test that changes lengths has to adjust this too, or the size mismatch is what gets
    // refused.
    std::uint32_t rawBytes = 10;
    // The count has to be a multiple of four, since literals are decoded in groups of four.
    std::uint32_t literals = 4;
    std::uint32_t matches = 1;
    std::uint8_t literal = 'a';
    std::uint16_t lSymbol = 4;      // L = 4
    std::uint16_t mSymbol = 6;      // M = 6
    std::uint16_t dSymbol = 1;      // D = 1
    // Must equal the number of literal states, 1024, for the table to be complete.
    std::uint16_t literalStates = 1024;
    // Starting state of the distance decoder; its table has 256 states, so 255 is the last valid
    // one.
    std::uint16_t dState = 0;

    // Writes 50 bytes of fixed fields, then 360 two-byte frequencies (20 + 20 + 64 + 256) and two
    // closing zeros: 50 + 720 + 2 = 772. The payload sizes, bit counts and other starting states
    // are zero because no bits are read.
    Bytes bytes() const
    {
        Bytes h = text ("bvx1") + u32 (rawBytes) + u32 (0) + u32 (literals) + u32 (matches) + u32 (0) + u32 (0)
                + u32 (0) + Bytes (8, 0) + u32 (0) + Bytes (4, 0) + Bytes { std::uint8_t (dState), std::uint8_t (dState >> 8) };
        auto table = [&] (std::size_t symbols, std::uint16_t symbol, std::uint16_t states) {
            for (std::size_t s = 0; s < symbols; ++s)
            {
                // The chosen symbol gets all the states and the others none. The frequency is
                // stored low byte first.
                const std::uint16_t f = s == symbol ? states : 0;
                h.push_back (std::uint8_t (f));
                h.push_back (std::uint8_t (f >> 8));
            }
        };
        table (20, lSymbol, 64);
        table (20, mSymbol, 64);
        table (64, dSymbol, 256);
        table (256, literal, literalStates);
        // Padding that rounds the header from 770 up to 772 bytes, a multiple of four.
        h.push_back (0);
        h.push_back (0);
        return h;
    }
};

TEST (LzfseDecode, PlainHeaderBlocks)
{
    ASSERT_EQ (PlainBlock().bytes().size(), 772u);
    // Four literals are written, then a match at distance 1 repeats the last one six times.
    EXPECT_EQ (lzfseDecode (PlainBlock().bytes() + endOfStream, generousCap), Bytes (10, 'a'));

    // Two triples whose second names distance 0: the repeat of the first distance.
    PlainBlock repeat;
    // Both triples draw from the same tables, so the first also has distance 0. The raw size of 6
    // fits two matches of 3, and the raw block supplies bytes to copy from, so neither of those
    // explains the refusal.
    repeat.matches = 2;
    repeat.rawBytes = 6;
    repeat.lSymbol = 0;
    repeat.mSymbol = 3;
    repeat.dSymbol = 0;
    EXPECT_THROW (lzfseDecode (rawBlock (text ("xy")) + repeat.bytes() + endOfStream, generousCap), LzfseError)
        << "the first triple of a block has no distance to repeat";

    struct Bad
    {
        const char* what;
        PlainBlock block;
    };
    // Starts from the valid default block and applies one change, so each row below differs from
    // an accepted stream only in the fields it names.
    auto with = [] (auto change) {
        PlainBlock b;
        change (b);
        return b;
    };
    // Where lengths change, the raw size follows, so that the size check is not what fails: 8 + 6
    // = 14 with only 4 literals decoded, and 2 + 6 = 8 with a distance of 3 after just 2 bytes.
    // 40004 is a multiple of four, which leaves the block limit as the reason.
    const Bad bad[] = {
        { "literal count not a multiple of four", with ([] (PlainBlock& b) { b.literals = 5; }) },
        { "more literals than a block may hold", with ([] (PlainBlock& b) { b.literals = 40004; }) },
        { "more matches than a block may hold", with ([] (PlainBlock& b) { b.matches = 10001; }) },
        { "triples use more literals than decoded", with ([] (PlainBlock& b) { b.lSymbol = 8; b.rawBytes = 14; }) },
        { "literal table leaves states unassigned", with ([] (PlainBlock& b) { b.literalStates = 1023; }) },
        { "initial state beyond its table", with ([] (PlainBlock& b) { b.dState = 256; }) },
        { "distance beyond the output", with ([] (PlainBlock& b) { b.lSymbol = 2; b.dSymbol = 3; b.rawBytes = 8; }) },
        { "declared size larger than produced", with ([] (PlainBlock& b) { b.rawBytes = 11; }) },
        { "declared size smaller than produced", with ([] (PlainBlock& b) { b.rawBytes = 9; }) },
    };
    for (const Bad& c : bad)
    {
        SCOPED_TRACE (c.what);
        EXPECT_THROW (lzfseDecode (c.block.bytes() + endOfStream, generousCap), LzfseError);
    }
}

} // namespace
} // namespace qv
