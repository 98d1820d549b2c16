/*
 * Finds repeated sequences with a hash table and writes them as LZVN opcodes. The block encoder
 * scans forward, hands each match and the literals before it to OpcodeWriter, then flushes the
 * tail and the end marker. The writer's previous distance mirrors the decoder's, and both start at
 * 0 in each block. A finder shared between calls must see the same data at increasing positions.
 */
#include "platform/compression/LzfseDetail.h"

#include <algorithm>

namespace qv::lzfse {

MatchFinder::Match MatchFinder::find (std::span<const std::uint8_t> data, std::size_t pos, std::size_t end,
                                      std::size_t maxDistance, std::size_t maxLength)
{
    if (end - pos < 4)
        return {};
    const std::uint32_t word = readU32 (data.data() + pos);
    // The product wraps modulo 2^32 and its top 14 bits pick the slot. Different words may share
    // one, so the bytes are compared below.
    const std::size_t slot = (word * 2654435761u) >> (32 - hashBits);
    const std::size_t seen = lastSeen[slot];
    lastSeen[slot] = pos + 1;
    if (seen == 0 || pos - (seen - 1) > maxDistance)
        return {};
    const std::size_t from = seen - 1;
    const std::size_t limit = std::min (end - pos, maxLength);
    std::size_t length = 0;
    // The match may run past pos into its own output, which the decoder's byte-by-byte copy
    // reproduces.
    while (length < limit && data[from + length] == data[pos + length])
        ++length;
    if (length < 4)
        return {};
    return { length, pos - from };
}

namespace {

class OpcodeWriter
{
public:
    explicit OpcodeWriter (std::vector<std::uint8_t>& bytes) : out (bytes) {}

    // Literals that do not fit a match opcode go out in literal opcodes first; up to three
    // remain to ride in the match opcode.
    void literalRuns (const std::uint8_t*& literals, std::size_t& count, std::size_t keep)
    {
        while (count > 15)
        {
            // 300 literals go out as runs of 271 and 29, leaving none to ride with the match.
            const std::size_t n = std::min<std::size_t> (count, 271);
            out.push_back (0xE0);
            out.push_back (std::uint8_t (n - 16));
            take (literals, count, n);
        }
        if (count > keep)
        {
            out.push_back (std::uint8_t (0xE0 + count));
            take (literals, count, count);
        }
    }

    void match (const std::uint8_t* literals, std::size_t l, std::size_t m, std::size_t d)
    {
        literalRuns (literals, l, 3);
        // The cap is 10, 8, 6 or 4 bytes for 0 to 3 literals. It keeps the opcode out of ranges
        // with other meanings: one literal and 10 bytes would give 0x78 or above, which is
        // undefined.
        const std::size_t x = std::min (m, 10 - 2 * l);
        std::size_t rest = m - x;
        const auto head = std::uint8_t ((l << 6) | ((x - 3) << 3));
        if (d == previous)
        {
            // With no literals, low bits of 6 would collide with the end marker and other special
            // opcodes, so the match-only form is used.
            out.push_back (l == 0 ? std::uint8_t (0xF0 + x) : std::uint8_t (head | 6));
        }
        else if (d < 1536)
        {
            out.push_back (std::uint8_t (head | (d >> 8)));
            out.push_back (std::uint8_t (d));
        }
        else if (d >= 16384 || rest == 0 || x + rest > 34)
        {
            out.push_back (std::uint8_t (head | 7));
            out.push_back (std::uint8_t (d));
            out.push_back (std::uint8_t (d >> 8));
        }
        else
        {
            // With l = 1, m = 9 and d = 2000, code is 6 and w is 8002, giving opcode 0xA9.
            const std::size_t code = m - 3;
            const std::size_t w = (d << 2) | (code & 3);
            out.push_back (std::uint8_t (0xA0 | (l << 3) | (code >> 2)));
            out.push_back (std::uint8_t (w));
            out.push_back (std::uint8_t (w >> 8));
            rest = 0;
        }
        // The decoder expects literals right after the operands, so they precede any opcodes for
        // the rest of the match.
        take (literals, l, l);
        while (rest > 15)
        {
            const std::size_t r = std::min<std::size_t> (rest, 271);
            out.push_back (0xF0);
            out.push_back (std::uint8_t (r - 16));
            rest -= r;
        }
        if (rest > 0)
            out.push_back (std::uint8_t (0xF0 + rest));
        previous = d;
    }

    void finish()
    {
        out.push_back (0x06);
        out.insert (out.end(), 7, 0);
    }

private:
    // n is passed by value, so a caller may give the counter itself to take everything.
    void take (const std::uint8_t*& literals, std::size_t& count, std::size_t n)
    {
        out.insert (out.end(), literals, literals + n);
        literals += n;
        count -= n;
    }

    std::vector<std::uint8_t>& out;
    std::size_t previous = 0;
};

} // namespace

bool encodeLzvnBlock (std::span<const std::uint8_t> data, std::size_t begin, std::size_t end, MatchFinder& finder,
                      std::vector<std::uint8_t>& out)
{
    // Opcodes are collected apart so that a refusal leaves out untouched.
    std::vector<std::uint8_t> opcodes;
    OpcodeWriter writer (opcodes);
    std::size_t pos = begin;
    std::size_t literalStart = begin;
    while (pos < end)
    {
        const auto found = finder.find (data, pos, end, 65535, std::size_t (-1));
        if (found.length == 0)
        {
            ++pos;
            continue;
        }
        writer.match (data.data() + literalStart, pos - literalStart, found.length, found.distance);
        pos += found.length;
        literalStart = pos;
    }
    const std::uint8_t* rest = data.data() + literalStart;
    std::size_t restCount = end - literalStart;
    writer.literalRuns (rest, restCount, 0);
    writer.finish();

    // Compares the 12-byte header plus opcodes with a raw block's 8 bytes plus data; a tie counts
    // as no gain.
    if (opcodes.size() + 12 >= end - begin + 8)
        return false;
    appendU32 (out, lzvnMagic);
    appendU32 (out, std::uint32_t (end - begin));
    appendU32 (out, std::uint32_t (opcodes.size()));
    out.insert (out.end(), opcodes.begin(), opcodes.end());
    return true;
}

} // namespace qv::lzfse
