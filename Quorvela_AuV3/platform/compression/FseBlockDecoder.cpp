/*
 * Decodes one LZFSE compressed block into the output. Either header layout is unpacked into one
 * common structure, whose counts, states and payload sizes are checked before the payloads are
 * touched. The literals are then decoded in full from the first payload, and the second yields
 * triples of literal length, match length and distance that copy from those literals and from
 * earlier output. Both payloads are read from their last bit towards their first, each state
 * lookup telling how many bits lead to the next state. A failed check throws LzfseError.
 */
#include "platform/compression/LzfseDetail.h"
#include "platform/compression/LzfseTables.h"

#include <array>
#include <bit>

namespace qv::lzfse {

namespace {

// The fields of an LZFSE block header, in the plain layout; the packed layout unpacks to it.
struct Header
{
    std::uint32_t rawBytes = 0;
    std::uint32_t literals = 0;
    std::uint32_t matches = 0;
    std::uint32_t literalPayloadBytes = 0;
    std::uint32_t lmdPayloadBytes = 0;
    // Zero, or minus the number of unused high bits in the payload's last byte; BackwardBits
    // checks the range.
    std::int32_t literalBits = 0;
    std::int32_t lmdBits = 0;
    std::array<std::uint32_t, 4> literalState {};
    std::uint32_t lState = 0, mState = 0, dState = 0;
    std::array<std::uint16_t, lSymbols> lFreq {};
    std::array<std::uint16_t, mSymbols> mFreq {};
    std::array<std::uint16_t, dSymbols> dFreq {};
    std::array<std::uint16_t, literalSymbols> literalFreq {};
    std::size_t size = 0;           // bytes from the magic to the first payload
};

Header readPlainHeader (std::span<const std::uint8_t> block)
{
    constexpr std::size_t size = 772;
    if (block.size() < size)
        throw LzfseError ("truncated block header");
    const std::uint8_t* p = block.data();
    Header h;
    h.rawBytes = readU32 (p + 4);
    h.literals = readU32 (p + 12);
    h.matches = readU32 (p + 16);
    h.literalPayloadBytes = readU32 (p + 20);
    h.lmdPayloadBytes = readU32 (p + 24);
    h.literalBits = std::int32_t (readU32 (p + 28));
    for (std::size_t i = 0; i < 4; ++i)
        h.literalState[i] = readU16 (p + 32 + 2 * i);
    h.lmdBits = std::int32_t (readU32 (p + 40));
    h.lState = readU16 (p + 44);
    h.mState = readU16 (p + 46);
    h.dState = readU16 (p + 48);
    std::size_t at = 50;
    auto table = [&] (auto& freq) {
        for (auto& f : freq)
        {
            f = std::uint16_t (readU16 (p + at));
            at += 2;
        }
    };
    table (h.lFreq);
    table (h.mFreq);
    table (h.dFreq);
    table (h.literalFreq);
    h.size = size;
    return h;
}

// Frequencies in the packed header are variable-length codes; the low bits give the length.
std::uint32_t frequencyValue (std::uint32_t bits, int& length)
{
    // The codes take 2, 3, 5, 8 or 14 bits for values from 0, 2, 4, 8 and 24 upwards. For bits
    // 00010111 the low four are 0111, so the length is 8 and the value 8 + 1 = 9.
    if ((bits & 1) == 0)   { length = 2; return (bits >> 1) & 1; }
    if ((bits & 3) == 1)   { length = 3; return 2 + ((bits >> 2) & 1); }
    if ((bits & 7) == 3)   { length = 5; return 4 + ((bits >> 3) & 3); }
    if ((bits & 15) == 7)  { length = 8; return 8 + ((bits >> 4) & 15); }
    length = 14;
    return 24 + ((bits >> 4) & 1023);
}

Header readPackedHeader (std::span<const std::uint8_t> block)
{
    if (block.size() < 32)
        throw LzfseError ("truncated block header");
    const std::uint8_t* p = block.data();
    const std::uint64_t w0 = readU64 (p + 8);
    const std::uint64_t w1 = readU64 (p + 16);
    const std::uint64_t w2 = readU64 (p + 24);
    auto field = [] (std::uint64_t w, int at, int width) { return std::uint32_t ((w >> at) & ((1ull << width) - 1)); };

    Header h;
    h.rawBytes = readU32 (p + 4);
    h.literals = field (w0, 0, 20);
    h.literalPayloadBytes = field (w0, 20, 20);
    h.matches = field (w0, 40, 20);
    // Stored with 7 added so that the field is unsigned: a stored 2 means -5, five padding bits.
    h.literalBits = std::int32_t (field (w0, 60, 3)) - 7;
    for (std::size_t i = 0; i < 4; ++i)
        h.literalState[i] = field (w1, int (10 * i), 10);
    h.lmdPayloadBytes = field (w1, 40, 20);
    h.lmdBits = std::int32_t (field (w1, 60, 3)) - 7;
    h.size = field (w2, 0, 32);
    h.lState = field (w2, 32, 10);
    h.mState = field (w2, 42, 10);
    h.dState = field (w2, 52, 10);

    // The upper limit also keeps the table reads below inside the block and the caller's
    // block.size() - h.size from wrapping.
    if (h.size < 32 || h.size > block.size())
        throw LzfseError ("truncated block header");
    if (h.size == 32)
    {
        // No tables at all: only sound for a block that codes nothing.
        if (h.matches != 0 || h.literals != 0)
            throw LzfseError ("a block without frequency tables codes symbols");
        return h;
    }

    std::size_t at = 32;
    std::uint64_t acc = 0;
    int accBits = 0;
    auto next = [&] () -> std::uint16_t {
        // Fourteen bits hold the longest code. Near the header's end fewer may remain, and the
        // missing ones read as zeros, so the code's length is compared with accBits before the
        // value is accepted.
        while (accBits < 14 && at < h.size)
        {
            acc |= std::uint64_t (p[at++]) << accBits;
            accBits += 8;
        }
        int length = 0;
        const std::uint32_t value = frequencyValue (std::uint32_t (acc), length);
        if (length > accBits)
            throw LzfseError ("truncated frequency tables");
        acc >>= length;
        accBits -= length;
        return std::uint16_t (value);
    };
    for (auto& f : h.lFreq) f = next();
    for (auto& f : h.mFreq) f = next();
    for (auto& f : h.dFreq) f = next();
    for (auto& f : h.literalFreq) f = next();
    // Up to seven padding bits may remain in the last byte; an unread byte or eight spare bits
    // mean the stated size is wrong.
    if (at != h.size || accBits >= 8)
        throw LzfseError ("frequency tables do not fill their header");
    return h;
}

// Reads a bit stream written forwards from its end: each read returns the latest field first.
class BackwardBits
{
public:
    BackwardBits (const std::uint8_t* data, std::size_t size, std::int32_t bits) : bytes (data)
    {
        if (bits > 0 || bits < -8 || (size == 0 && bits != 0))
            throw LzfseError ("invalid bit count in a block");
        // Three bytes with bits = -5 give pos = 24 - 5 = 19, and the top five bits of the last
        // byte must be zero.
        pos = 8 * std::uint64_t (size) - std::uint64_t (-bits);
        if (bits < 0 && (bytes[size - 1] >> (8 + bits)) != 0)
            throw LzfseError ("nonzero padding in a bit stream");
    }

    std::uint32_t read (int count)
    {
        // Returning early matters at pos 0, where pos - 1 below would wrap.
        if (count == 0)
            return 0;
        if (std::uint64_t (count) > pos)
            throw LzfseError ("a bit stream ends early");
        // At pos 19 a 10-bit read takes bits 9 to 18: bytes 2 and 1 are joined, shifted right by 1
        // and masked to 10 bits, and pos becomes 9.
        const std::uint64_t low = pos - std::uint64_t (count);
        const std::uint64_t first = low / 8;
        const std::uint64_t last = (pos - 1) / 8;
        std::uint64_t acc = 0;
        for (std::uint64_t i = last + 1; i-- > first;)
            acc = (acc << 8) | bytes[i];
        pos = low;
        return std::uint32_t ((acc >> (low % 8)) & ((1ull << count) - 1));
    }

private:
    const std::uint8_t* bytes;
    std::uint64_t pos;
};

// What to do in one state: emit the symbol, or valueBase plus extraBits more bits, and move to
// nextBase plus nbits bits.
struct Entry
{
    std::uint8_t nbits = 0;
    std::uint8_t extraBits = 0;
    std::uint16_t symbol = 0;
    std::uint32_t nextBase = 0;
    std::uint32_t valueBase = 0;
};

// Builds a decoding table; the frequencies must hand out every state exactly once.
template <std::size_t S>
std::vector<Entry> buildTable (const std::array<std::uint16_t, S>& freq, int stateBits, const ValueCode* codes)
{
    const int n = 1 << stateBits;
    std::uint32_t sum = 0;
    for (auto f : freq)
        sum += f;
    if (sum != std::uint32_t (n))
        throw LzfseError ("a frequency table does not cover its states");

    std::vector<Entry> table (static_cast<std::size_t> (n));
    std::size_t next = 0;
    for (std::size_t s = 0; s < S; ++s)
    {
        const int f = freq[s];
        if (f == 0)
            continue;
        // A symbol's f states share the n possible next states between them, the first ones taking
        // ranges of 2^k and the rest half that. With n = 64 and f = 3, k is 5 and wide is 1: the
        // first state leads to 32..63, the others to 0..15 and 16..31.
        const int k = stateBits - (std::bit_width (unsigned (f)) - 1);
        const int wide = ((2 * n) >> k) - f;
        for (int j = 0; j < f; ++j, ++next)
        {
            Entry& e = table[next];
            e.symbol = std::uint16_t (s);
            if (j < wide)
            {
                e.nbits = std::uint8_t (k);
                e.nextBase = std::uint32_t (((f + j) << k) - n);
            }
            else
            {
                e.nbits = std::uint8_t (k - 1);
                e.nextBase = std::uint32_t ((j - wide) << (k - 1));
            }
            if (codes != nullptr)
            {
                e.extraBits = codes[s].extraBits;
                e.valueBase = codes[s].base;
            }
        }
    }
    return table;
}

std::uint32_t decodeValue (const std::vector<Entry>& table, std::uint32_t& state, BackwardBits& bits)
{
    // Reading the state bits before the extra bits matches the encoder, which writes them in
    // reverse. The new state stays below the table size, so it can index the table directly next
    // time.
    const Entry& e = table[state];
    state = e.nextBase + bits.read (e.nbits);
    return e.valueBase + bits.read (e.extraBits);
}

} // namespace

// Decodes the block at offset `at` and returns the offset just past it. The caller must have
// recognised the magic already: four bytes are read before any size check, and whatever is not
// fseV1Magic is taken as the packed layout.
std::size_t decodeFseBlock (std::span<const std::uint8_t> stream, std::size_t at, Output& output)
{
    const auto block = stream.subspan (at);
    const Header h = readU32 (block.data()) == fseV1Magic ? readPlainHeader (block) : readPackedHeader (block);

    // Four states take turns over the literals, so their count comes in multiples of four.
    if (h.literals > maxLiteralsPerBlock || h.literals % 4 != 0)
        throw LzfseError ("invalid literal count in a block");
    if (h.matches > maxMatchesPerBlock)
        throw LzfseError ("invalid match count in a block");
    for (auto s : h.literalState)
        if (s >= std::uint32_t (literalStates))
            throw LzfseError ("invalid literal state in a block");
    if (h.lState >= std::uint32_t (lStates) || h.mState >= std::uint32_t (mStates) || h.dState >= std::uint32_t (dStates))
        throw LzfseError ("invalid state in a block");
    const std::size_t room = block.size() - h.size;
    // Subtracting from room avoids adding two 32-bit sizes, whose sum could wrap and pass.
    if (h.literalPayloadBytes > room || h.lmdPayloadBytes > room - h.literalPayloadBytes)
        throw LzfseError ("truncated block");

    output.beginBlock (h.rawBytes);
    const std::uint8_t* literalPayload = block.data() + h.size;
    const std::uint8_t* lmdPayload = literalPayload + h.literalPayloadBytes;

    std::vector<std::uint8_t> literals (h.literals);
    // Skipped when there are none, since a header without tables has all-zero frequencies and
    // buildTable would reject them.
    if (h.literals > 0)
    {
        const auto table = buildTable (h.literalFreq, 10, nullptr);
        BackwardBits bits (literalPayload, h.literalPayloadBytes, h.literalBits);
        auto states = h.literalState;
        for (std::size_t i = 0; i < literals.size(); ++i)
        {
            std::uint32_t& state = states[i % 4];
            const Entry& e = table[state];
            literals[i] = std::uint8_t (e.symbol);
            state = e.nextBase + bits.read (e.nbits);
        }
    }

    if (h.matches > 0)
    {
        const auto lTable = buildTable (h.lFreq, 6, lCodes.data());
        const auto mTable = buildTable (h.mFreq, 6, mCodes.data());
        const auto dTable = buildTable (h.dFreq, 8, dCodes.data());
        BackwardBits bits (lmdPayload, h.lmdPayloadBytes, h.lmdBits);
        std::uint32_t lState = h.lState, mState = h.mState, dState = h.dState;
        std::size_t literalAt = 0;
        std::uint64_t distance = 0;     // none yet: the first triple must name one
        for (std::uint32_t t = 0; t < h.matches; ++t)
        {
            const std::uint32_t l = decodeValue (lTable, lState, bits);
            const std::uint32_t m = decodeValue (mTable, mState, bits);
            const std::uint32_t d = decodeValue (dTable, dState, bits);
            if (d != 0)
                distance = d;
            // literalAt never passes literals.size(), so the subtraction cannot wrap. Literals
            // left after the last triple raise no error here; the encoder's padding is among them.
            if (l > literals.size() - literalAt)
                throw LzfseError ("a block uses more literals than it holds");
            output.literals (literals.data() + literalAt, l);
            literalAt += l;
            // Checked even for m == 0: a triple must always carry a usable distance.
            output.match (distance, m);
        }
    }
    output.endBlock();
    return at + h.size + h.literalPayloadBytes + h.lmdPayloadBytes;
}

} // namespace qv::lzfse
