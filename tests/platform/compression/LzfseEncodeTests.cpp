/*
 * Checks the LZFSE encoder by decoding its output again and by bounding its size, since a round
 * trip alone would also pass if everything were stored raw. Inputs come from seeded generators, so
 * each run sees the same bytes, and from the reference files. The magic of the first block shows
 * which storage form was picked: bvx- for raw, bvxn for LZVN, bvx2 for LZFSE.
 */
#include "platform/compression/Lzfse.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The sequence of std::mt19937 is fixed by the standard, so a seed gives the same bytes on every
// platform. Each byte is the low eight bits of one draw.
Bytes randomBytes (std::size_t size, std::uint32_t seed)
{
    std::mt19937 random (seed);
    Bytes bytes (size);
    for (auto& b : bytes)
        b = std::uint8_t (random());
    return bytes;
}

// Cycles through the unit and may end in the middle of it: "abc" at size 7 gives "abcabca". The
// unit must not be empty because of the modulo.
Bytes repeated (const std::string& unit, std::size_t size)
{
    Bytes bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t (unit[i % unit.size()]);
    return bytes;
}

Bytes repeatedUnit (const Bytes& unit, std::size_t size)
{
    return repeated (std::string (unit.begin(), unit.end()), size);
}

// Text-like data: words drawn from a small vocabulary, so matches of every length and
// distance occur, with runs of literals between them.
Bytes wordSoup (std::size_t size, std::uint32_t seed)
{
    const char* const words[] = { "gain ", "hue ", "shader ", "feedback ", "\"chain\": ", "{ ", "}, ", "0.5, ", "\n" };
    std::mt19937 random (seed);
    Bytes bytes;
    while (bytes.size() < size)
    {
        const std::string word = words[random() % std::size (words)];
        bytes.insert (bytes.end(), word.begin(), word.end());
        // About one word in five is followed by a random byte, which breaks up matches that would
        // otherwise run on.
        if (random() % 5 == 0)
            bytes.push_back (std::uint8_t (random()));
    }
    // The last word can overshoot, so the surplus is cut off.
    bytes.resize (size);
    return bytes;
}

Bytes mixed (std::size_t size)
{
    // Random stretches between compressible ones, so some blocks fall back to raw storage
    // while later ones match back into them.
    Bytes bytes;
    std::uint32_t seed = 1;
    while (bytes.size() < size)
    {
        // Odd seeds give 90000 bytes of text and even ones 70000 random bytes, starting with text.
        // For 1 MiB that takes 13 parts, 1050000 bytes in all, cut to 1048576.
        const Bytes part = seed % 2 == 0 ? randomBytes (70000, seed) : wordSoup (90000, seed);
        bytes.insert (bytes.end(), part.begin(), part.end());
        ++seed;
    }
    bytes.resize (size);
    return bytes;
}

TEST (LzfseEncode, RoundTripsThroughTheDecoder)
{
    struct Case
    {
        const char* what;
        Bytes input;
        double maxRatio;        // encoded size over input size it must not exceed
        const char* firstBlock;
    };
    // Raw storage costs 12 bytes on top of the data: 8 for the block header and 4 for the end
    // marker. One byte thus becomes 13, within its ratio of 14. The tiny repeat may take at most
    // 34.5 bytes, so raw storage at 35 would fail it.
    const Case cases[] = {
        { "empty", {}, 0, "bvx-" },
        { "one byte", Bytes { 'a' }, 14.0, "bvx-" },
        { "seven bytes", repeated ("abc", 7), 3.0, "bvx-" },
        { "tiny repeat", repeated ("hello ", 23), 1.5, "bvxn" },       // raw storage would take 35 bytes
        { "single byte run", repeated ("z", 5000), 0.05, "bvx2" },
        { "short period", repeated ("0123456789abcdefghij", 100000), 0.05, "bvx2" },
        { "long period past the short distances", repeatedUnit (wordSoup (3000, 7), 60000), 0.1, "bvx2" },
        { "text over several LZFSE blocks", wordSoup (200000, 3), 0.8, "bvx2" },
        { "text small enough for one LZVN block", wordSoup (4000, 5), 0.9, "bvxn" },
        { "random", randomBytes (16384, 9), 1.01, "bvx-" },
        { "mixed 1 MiB", mixed (1u << 20), 1.0, "bvx2" },
        { "zeros: matches longer than one triple holds", Bytes (3u << 20, 0), 0.01, "bvx2" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Bytes encoded = lzfseEncode (c.input);
        // The cap is the exact input size, so even one extra byte of output would throw.
        EXPECT_EQ (lzfseDecode (encoded, c.input.size()), c.input);
        EXPECT_EQ (std::string (encoded.begin(), encoded.begin() + 4), c.firstBlock);
        // Empty input still encodes to some bytes, so no ratio can hold for it.
        if (! c.input.empty())
        {
            EXPECT_LE (double (encoded.size()), c.maxRatio * double (c.input.size()));
        }
    }
}

Bytes readVector (const std::string& name)
{
    std::ifstream in (test::sourcePath ("tests/platform/compression/lzfse") / name, std::ios::binary);
    EXPECT_TRUE (in.good()) << name;
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

TEST (LzfseEncode, ReferenceInputsRoundTripAtSizesNearTheReferenceEncoder)
{
    for (const char* name : { "one-byte.txt", "tiny-repeat.txt", "chain-preset.json", "text-64k.txt",
                              "random-16k.bin", "mixed-300k.bin", "zeros-1m.bin" })
    {
        SCOPED_TRACE (name);
        const Bytes input = readVector (name);
        // The allowance is 30 percent in whole numbers, rounded down: a 13-byte reference stream
        // permits 16 bytes.
        const Bytes reference = readVector (std::string (name) + ".lzfse");
        const Bytes encoded = lzfseEncode (input);
        EXPECT_EQ (lzfseDecode (encoded, input.size()), input);
        // A greedy parse need not match the reference's, but should come close.
        EXPECT_LE (encoded.size(), reference.size() * 13 / 10);
    }
}

TEST (LzfseEncode, EmptyInputIsAnEmptyRawBlock)
{
    // The decoder also accepts a lone end marker as empty, so a round trip could not tell the two
    // forms apart. Comparing the bytes fixes the one with a zero-length raw block.
    const Bytes expected { 'b', 'v', 'x', '-', 0, 0, 0, 0, 'b', 'v', 'x', '$' };
    EXPECT_EQ (lzfseEncode ({}), expected);
}

} // namespace
} // namespace qv
