/*
 * Encodes one run of triples as a packed-header LZFSE block appended to the output. Literals are
 * gathered and distances coded first, because symbol counts over the whole block must be known
 * before frequencies can be scaled and the encoders set up. Payloads are then written from the
 * last symbol to the first, and the states left at the end go into the header as the decoder's
 * starting states. Tables, literal bits and triple bits are buffered apart since the header,
 * written ahead of them, holds their sizes.
 */
#include "platform/compression/LzfseDetail.h"
#include "platform/compression/LzfseTables.h"

#include <algorithm>
#include <array>
#include <bit>

namespace qv::lzfse {

namespace {

// Appends fields LSB-first; the decoder reads them back from the end.
class ForwardBits
{
public:
    explicit ForwardBits (std::size_t zeroPrefix = 0) : bytes (zeroPrefix, 0) {}

    void write (int count, std::uint32_t value)
    {
        // The value is not masked, so it must fit in count bits or it would corrupt the fields
        // after it. Fewer than eight bits stay pending between calls.
        acc |= std::uint64_t (value) << accBits;
        accBits += count;
        while (accBits >= 8)
        {
            bytes.push_back (std::uint8_t (acc));
            acc >>= 8;
            accBits -= 8;
        }
    }

    // Pads the last byte with zeros; returns minus the number of pad bits.
    std::int32_t flush()
    {
        if (accBits == 0)
            return 0;
        const int pad = 8 - accBits;
        bytes.push_back (std::uint8_t (acc));
        acc = 0;
        accBits = 0;
        return -pad;
    }

    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t acc = 0;
    int accBits = 0;
};

// Scales counts to frequencies summing to the state count; every symbol that occurs keeps
// at least one state. No counts at all give every state to symbol 0.
template <std::size_t S>
std::array<std::uint16_t, S> normalise (const std::array<std::uint32_t, S>& counts, int states)
{
    std::array<std::uint16_t, S> f {};
    std::uint64_t total = 0;
    for (auto c : counts)
        total += c;
    if (total == 0)
    {
        f[0] = std::uint16_t (states);
        return f;
    }
    std::int64_t assigned = 0;
    for (std::size_t s = 0; s < S; ++s)
    {
        // Rounds to the nearest state count: with 64 states, counts 1 and 2 of 3 give 128 / 3 =
        // 42, then 43 / 2 = 21, and 256 / 3 = 85, then 86 / 2 = 43.
        std::uint64_t v = (std::uint64_t (counts[s]) * std::uint64_t (states) * 2 / total + 1) / 2;
        if (v == 0 && counts[s] != 0)
            v = 1;
        f[s] = std::uint16_t (v);
        assigned += std::int64_t (v);
    }
    std::int64_t remaining = states - assigned;
    const std::size_t big = std::size_t (std::max_element (f.begin(), f.end()) - f.begin());
    // The largest frequency absorbs any shortfall, or an excess below a quarter of itself: 20
    // gives up 4 but not 5.
    if (-remaining < std::int64_t (f[big] >> 2))
    {
        f[big] = std::uint16_t (std::int64_t (f[big]) + remaining);
        return f;
    }
    std::int64_t excess = -remaining;
    // A larger excess is taken from the symbols in turn, by an eighth of what each can spare, then
    // a quarter, a half and all of it; the minus one leaves each its last state.
    for (int shift = 3; excess > 0 && shift >= 0; --shift)
        for (std::size_t s = 0; s < S && excess > 0; ++s)
            if (f[s] > 1)
            {
                const std::int64_t d = std::min<std::int64_t> ((f[s] - 1) >> shift, excess);
                f[s] = std::uint16_t (f[s] - d);
                excess -= d;
            }
    return f;
}

// Per-symbol data for encoding against the table the decoder builds from the same frequencies.
template <std::size_t S>
class FseEncoder
{
public:
    FseEncoder (const std::array<std::uint16_t, S>& freq, int stateBits) : n (1 << stateBits)
    {
        int next = 0;
        for (std::size_t s = 0; s < S; ++s)
        {
            // States are handed out in symbol order, as buildTable does; any other order would
            // pair symbols with the wrong entries.
            first[s] = next;
            next += freq[s];
            f[s] = freq[s];
            k[s] = f[s] == 0 ? 0 : stateBits - (std::bit_width (unsigned (f[s])) - 1);
        }
    }

    void encode (std::uint32_t& state, std::size_t symbol, ForwardBits& bits) const
    {
        const int fs = f[symbol];
        const int ks = k[symbol];
        // Undoes one decoder step. With n = 64, f = 3 and k = 5 the threshold is 32: state 40
        // writes its low 5 bits, 8, and becomes first + (104 >> 5) - 3 = first + 0, whose entry
        // has nextBase 32, and 32 + 8 is 40 again.
        const int nb = int (state) >= ((fs << ks) - n) ? ks : ks - 1;
        bits.write (nb, state & ((1u << nb) - 1));
        state = std::uint32_t (first[symbol] + ((int (state) + n) >> nb) - fs);
    }

private:
    int n;
    std::array<int, S> first {};
    std::array<int, S> f {};
    std::array<int, S> k {};
};

template <std::size_t S>
std::size_t symbolFor (const std::array<ValueCode, S>& codes, std::uint32_t value)
{
    // The search stops at a base no greater than the value, so bases must ascend and the first
    // must not exceed it. No upper limit is checked here: the caller keeps values within the last
    // code's range.
    std::size_t s = S - 1;
    while (codes[s].base > value)
        --s;
    return s;
}

void writeFrequency (ForwardBits& bits, std::uint32_t v)
{
    // Mirrors frequencyValue: 30 becomes 15 | 6 << 4 = 111 in 14 bits, read back as 24 + 6.
    if (v < 2)
        bits.write (2, v << 1);
    else if (v < 4)
        bits.write (3, 1 | ((v - 2) << 2));
    else if (v < 8)
        bits.write (5, 3 | ((v - 4) << 3));
    else if (v < 24)
        bits.write (8, 7 | ((v - 8) << 4));
    else
        bits.write (14, 15 | ((v - 24) << 4));
}

} // namespace

void encodeFseBlock (std::span<const std::uint8_t> data, std::size_t begin, std::span<const Triple> triples,
                     std::vector<std::uint8_t>& out)
{
    // Gather the literals and the coded distances (0 repeats the previous distance).
    std::vector<std::uint8_t> literals;
    std::vector<std::uint32_t> codedD (triples.size());
    std::size_t at = begin;
    std::uint32_t rawBytes = 0;
    for (std::size_t t = 0; t < triples.size(); ++t)
    {
        const Triple& tr = triples[t];
        literals.insert (literals.end(), data.begin() + std::ptrdiff_t (at), data.begin() + std::ptrdiff_t (at + tr.l));
        // Match bytes are skipped, not stored; the triples must follow one another without gaps
        // from begin.
        at += tr.l + tr.m;
        rawBytes += tr.l + tr.m;
        // The first triple always names its distance, since the decoder starts each block with
        // none. Distances 7, 7, 9 become 7, 0, 9.
        codedD[t] = (t > 0 && tr.d == triples[t - 1].d) ? 0 : tr.d;
    }
    // The decoder insists on a multiple of four. The padding belongs to no triple and is left out
    // of rawBytes.
    while (literals.size() % 4 != 0)
        literals.push_back (0);

    std::array<std::uint32_t, lSymbols> lCount {};
    std::array<std::uint32_t, mSymbols> mCount {};
    std::array<std::uint32_t, dSymbols> dCount {};
    std::array<std::uint32_t, literalSymbols> literalCount {};
    for (std::size_t t = 0; t < triples.size(); ++t)
    {
        ++lCount[symbolFor (lCodes, triples[t].l)];
        ++mCount[symbolFor (mCodes, triples[t].m)];
        ++dCount[symbolFor (dCodes, codedD[t])];
    }
    for (auto b : literals)
        ++literalCount[b];
    const auto lFreq = normalise (lCount, lStates);
    const auto mFreq = normalise (mCount, mStates);
    const auto dFreq = normalise (dCount, dStates);
    const auto literalFreq = normalise (literalCount, literalStates);

    ForwardBits tables;
    for (auto v : lFreq) writeFrequency (tables, v);
    for (auto v : mFreq) writeFrequency (tables, v);
    for (auto v : dFreq) writeFrequency (tables, v);
    for (auto v : literalFreq) writeFrequency (tables, v);
    tables.flush();

    // Encoding runs backwards so the decoder meets the symbols in order.
    const FseEncoder literalEncoder (literalFreq, 10);
    ForwardBits literalBits;
    std::array<std::uint32_t, 4> literalState {};
    for (std::size_t i = literals.size(); i > 0; --i)
        literalEncoder.encode (literalState[(i - 1) % 4], literals[i - 1], literalBits);
    const std::int32_t literalPad = literalBits.flush();

    const FseEncoder lEncoder (lFreq, 6);
    const FseEncoder mEncoder (mFreq, 6);
    const FseEncoder dEncoder (dFreq, 8);
    ForwardBits lmdBits (8);        // leading zeros let decoders preload whole words safely
    std::uint32_t lState = 0, mState = 0, dState = 0;
    for (std::size_t t = triples.size(); t-- > 0;)
    {
        const auto put = [&] (const auto& encoder, const auto& codes, std::uint32_t& state, std::uint32_t value) {
            const std::size_t s = symbolFor (codes, value);
            // Extra bits first: the decoder reads the state bits before them.
            lmdBits.write (codes[s].extraBits, value - codes[s].base);
            encoder.encode (state, s, lmdBits);
        };
        // Distance, match, literal length: the reverse of the order the decoder reads them in.
        put (dEncoder, dCodes, dState, codedD[t]);
        put (mEncoder, mCodes, mState, triples[t].m);
        put (lEncoder, lCodes, lState, triples[t].l);
    }
    const std::int32_t lmdPad = lmdBits.flush();

    const std::uint64_t headerSize = 32 + tables.bytes.size();
    // The parts are joined without masks, so each count and payload size must fit its 20 bits or
    // it would spill into its neighbour.
    const std::uint64_t word0 = std::uint64_t (literals.size()) | std::uint64_t (literalBits.bytes.size()) << 20
                              | std::uint64_t (triples.size()) << 40 | std::uint64_t (literalPad + 7) << 60;
    const std::uint64_t word1 = std::uint64_t (literalState[0]) | std::uint64_t (literalState[1]) << 10
                              | std::uint64_t (literalState[2]) << 20 | std::uint64_t (literalState[3]) << 30
                              | std::uint64_t (lmdBits.bytes.size()) << 40 | std::uint64_t (lmdPad + 7) << 60;
    const std::uint64_t word2 = headerSize | std::uint64_t (lState) << 32 | std::uint64_t (mState) << 42
                              | std::uint64_t (dState) << 52;
    appendU32 (out, fseV2Magic);
    appendU32 (out, rawBytes);
    appendU64 (out, word0);
    appendU64 (out, word1);
    appendU64 (out, word2);
    out.insert (out.end(), tables.bytes.begin(), tables.bytes.end());
    out.insert (out.end(), literalBits.bytes.begin(), literalBits.bytes.end());
    out.insert (out.end(), lmdBits.bytes.begin(), lmdBits.bytes.end());
}

} // namespace qv::lzfse
