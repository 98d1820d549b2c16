#pragma once

#include "platform/compression/Lzfse.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Pieces shared by the block decoders and encoders.
namespace qv::lzfse {

constexpr std::uint32_t endMagic = 0x24787662;          // "bvx$"
constexpr std::uint32_t rawMagic = 0x2D787662;          // "bvx-"
constexpr std::uint32_t fseV1Magic = 0x31787662;        // "bvx1"
constexpr std::uint32_t fseV2Magic = 0x32787662;        // "bvx2"
constexpr std::uint32_t lzvnMagic = 0x6E787662;         // "bvxn"

inline std::uint32_t readU16 (const std::uint8_t* p) { return std::uint32_t (p[0]) | std::uint32_t (p[1]) << 8; }

inline std::uint32_t readU32 (const std::uint8_t* p)
{
    return std::uint32_t (p[0]) | std::uint32_t (p[1]) << 8 | std::uint32_t (p[2]) << 16 | std::uint32_t (p[3]) << 24;
}

inline std::uint64_t readU64 (const std::uint8_t* p)
{
    return std::uint64_t (readU32 (p)) | std::uint64_t (readU32 (p + 4)) << 32;
}

inline void appendU32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (std::uint8_t (v >> (8 * i)));
}

inline void appendU64 (std::vector<std::uint8_t>& out, std::uint64_t v)
{
    appendU32 (out, std::uint32_t (v));
    appendU32 (out, std::uint32_t (v >> 32));
}

// The decoded output across all blocks. Matches may reach back into earlier blocks, so the
// whole output is the history. Every write is checked against the block's declared size and
// the caller's cap before anything is appended.
class Output
{
public:
    Output (std::vector<std::uint8_t>& bytes, std::size_t cap) : out (bytes), maxOutput (cap) {}

    // Opens a block that declares it produces rawBytes.
    void beginBlock (std::uint32_t rawBytes);
    // Throws unless the block produced exactly what it declared.
    void endBlock() const;

    void literals (const std::uint8_t* bytes, std::size_t count);
    // Copies count bytes from distance back; overlapping copies repeat the pattern.
    void match (std::uint64_t distance, std::size_t count);
    std::size_t position() const { return out.size(); }

private:
    void reserveRoom (std::size_t count) const;

    std::vector<std::uint8_t>& out;
    std::size_t maxOutput;
    std::size_t blockEnd = 0;
};

// Decode one block whose magic starts at 'at'; return the offset just past the block.
std::size_t decodeLzvnBlock (std::span<const std::uint8_t> stream, std::size_t at, Output& output);
std::size_t decodeFseBlock (std::span<const std::uint8_t> stream, std::size_t at, Output& output);

// Recent positions of 4-byte sequences, shared by the blocks of one stream so that a match
// may reach into the blocks before it.
struct MatchFinder
{
    static constexpr int hashBits = 14;
    std::vector<std::size_t> lastSeen = std::vector<std::size_t> (std::size_t (1) << hashBits, 0);  // position + 1

    // The longest usable match for data[pos, end) at its previous sighting; records pos.
    struct Match
    {
        std::size_t length = 0;
        std::size_t distance = 0;
    };
    Match find (std::span<const std::uint8_t> data, std::size_t pos, std::size_t end, std::size_t maxDistance,
                std::size_t maxLength);
};

// Appends one bvxn block for data[begin, end) and returns true, or appends nothing and
// returns false when it would not be smaller than a raw block.
bool encodeLzvnBlock (std::span<const std::uint8_t> data, std::size_t begin, std::size_t end, MatchFinder& finder,
                      std::vector<std::uint8_t>& out);

// One step of an LZFSE block: copy l literals, then m bytes from d back.
struct Triple
{
    std::uint32_t l = 0;
    std::uint32_t m = 0;
    std::uint32_t d = 0;
};

// Appends one bvx2 block producing data[begin, ...) by the triples (at least one; within
// the per-block limits of literal and match counts).
void encodeFseBlock (std::span<const std::uint8_t> data, std::size_t begin, std::span<const Triple> triples,
                     std::vector<std::uint8_t>& out);

} // namespace qv::lzfse
