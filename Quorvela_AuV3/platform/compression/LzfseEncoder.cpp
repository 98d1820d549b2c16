/*
 * Turns bytes into an LZFSE stream, choosing the block type by input size. Large input is parsed
 * once into triples, which are then grouped into blocks, each replaced by a raw block if coding
 * does not pay. Small input becomes one LZVN block or, failing that, one raw block. The end marker
 * closes the stream in either case.
 */
#include "platform/compression/LzfseDetail.h"
#include "platform/compression/LzfseTables.h"

#include <algorithm>

namespace qv {

namespace lzfse {

namespace {

// These limits are the largest values the last symbols in the code tables can express: 60 + 255 =
// 315, 312 + 2047 = 2359 and 229372 + 32767 = 262139.
constexpr std::uint32_t maxL = 315;
constexpr std::uint32_t maxM = 2359;
constexpr std::size_t maxD = 262139;
// Below this size one LZVN block codes better than LZFSE's table-laden headers.
constexpr std::size_t lzvnThreshold = 4096;

void appendRaw (std::span<const std::uint8_t> data, std::size_t begin, std::size_t end, std::vector<std::uint8_t>& out)
{
    appendU32 (out, rawMagic);
    // The size field has 32 bits. Callers stay far below that: under 4096 bytes for small input,
    // and a bounded number of bounded triples otherwise.
    appendU32 (out, std::uint32_t (end - begin));
    out.insert (out.end(), data.begin() + std::ptrdiff_t (begin), data.begin() + std::ptrdiff_t (end));
}

// Greedy parse into triples within the field limits: long literal runs become match-free
// triples, long matches are cut into pieces at the same distance.
std::vector<Triple> parse (std::span<const std::uint8_t> data)
{
    std::vector<Triple> triples;
    MatchFinder finder;
    std::size_t pos = 0;
    std::size_t literalStart = 0;
    // Emits full match-free triples and returns the remainder, at most maxL, for the caller's next
    // triple: 700 pending literals give two triples of 315 and return 70.
    auto literalRun = [&] (std::size_t upTo) {
        std::size_t count = upTo - literalStart;
        while (count > maxL)
        {
            triples.push_back ({ maxL, 0, 1 });
            count -= maxL;
        }
        return std::uint32_t (count);
    };
    while (pos < data.size())
    {
        const auto found = finder.find (data, pos, data.size(), maxD, std::size_t (-1));
        if (found.length == 0)
        {
            ++pos;
            continue;
        }
        std::uint32_t l = literalRun (pos);
        std::size_t m = found.length;
        const auto d = std::uint32_t (found.distance);
        while (m > maxM)
        {
            // The literals go with the first piece alone. A match of 5000 becomes 2359, 2359 and
            // 282, all at distance d.
            triples.push_back ({ l, maxM, d });
            l = 0;
            m -= maxM;
        }
        triples.push_back ({ l, std::uint32_t (m), d });
        pos += found.length;
        literalStart = pos;
    }
    if (const std::uint32_t l = literalRun (data.size()); l > 0)
        triples.push_back ({ l, 0, 1 });
    return triples;
}

void encodeLzfseBlocks (std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out)
{
    const std::vector<Triple> triples = parse (data);
    std::size_t begin = 0;
    std::size_t first = 0;
    while (first < triples.size())
    {
        // Close the block with room to spare below its match and literal limits.
        std::size_t last = first;
        std::size_t literals = 0;
        std::size_t bytes = 0;
        // A triple has at most 315 literals, so the first one always fits and every block makes
        // progress.
        while (last < triples.size() && last - first < maxMatchesPerBlock - 9
               && literals + triples[last].l + 16 <= maxLiteralsPerBlock)
        {
            literals += triples[last].l;
            bytes += triples[last].l + triples[last].m;
            ++last;
        }
        const std::size_t mark = out.size();
        encodeFseBlock (data, begin, std::span (triples).subspan (first, last - first), out);
        // A raw block costs bytes + 8, and a tie goes to raw. Later matches may still reach into
        // this range, because the decoder's history is its output and not the block type.
        if (out.size() - mark >= bytes + 8)
        {
            out.resize (mark);
            appendRaw (data, begin, begin + bytes, out);
        }
        begin += bytes;
        first = last;
    }
}

} // namespace

} // namespace lzfse

std::vector<std::uint8_t> lzfseEncode (std::span<const std::uint8_t> data)
{
    using namespace lzfse;
    std::vector<std::uint8_t> out;
    out.reserve (data.size() / 2 + 64);
    if (data.size() >= lzvnThreshold)
        encodeLzfseBlocks (data, out);
    else
    {
        MatchFinder finder;
        // Empty input also lands here and gives a raw block of zero bytes before the end marker.
        if (data.size() < 8 || ! encodeLzvnBlock (data, 0, data.size(), finder, out))
            appendRaw (data, 0, data.size(), out);
    }
    appendU32 (out, endMagic);
    return out;
}

} // namespace qv
