/*
 * Builds at compile time the tables that split an L, M or D value into a symbol and extra bits.
 * Each symbol's base is the previous base plus the range the previous symbol covers, so the ranges
 * join without gaps or overlaps.
 */
#pragma once

#include <array>
#include <cstdint>

// Symbol alphabets of LZFSE blocks: state counts, and for L, M and D the value each symbol
// starts at and how many extra bits follow it.
namespace qv::lzfse {

constexpr int literalStates = 1024;
constexpr int lStates = 64;
constexpr int mStates = 64;
constexpr int dStates = 256;
constexpr int lSymbols = 20;
constexpr int mSymbols = 20;
constexpr int dSymbols = 64;
constexpr int literalSymbols = 256;

constexpr std::uint32_t maxLiteralsPerBlock = 40000;
constexpr std::uint32_t maxMatchesPerBlock = 10000;

struct ValueCode
{
    std::uint8_t extraBits;
    std::uint32_t base;
};

// Symbols 0 to 15 stand for themselves; the last four cover wider ranges. For L they start at 16,
// 20, 28 and 60, so 30 is symbol 18 with extra bits 2. N may not exceed 20, as wideExtra has four
// entries.
template <int N>
constexpr std::array<ValueCode, N> smallThenWide (std::array<std::uint8_t, 4> wideExtra)
{
    std::array<ValueCode, N> codes {};
    std::uint32_t base = 0;
    for (int s = 0; s < N; ++s)
    {
        const std::uint8_t extra = s < 16 ? 0 : wideExtra[std::size_t (s - 16)];
        codes[std::size_t (s)] = { extra, base };
        base += 1u << extra;
    }
    return codes;
}

constexpr std::array<ValueCode, dSymbols> distanceCodes()
{
    std::array<ValueCode, dSymbols> codes {};
    std::uint32_t base = 0;
    for (int s = 0; s < dSymbols; ++s)
    {
        // Four symbols share each width: bases run 0, 1, 2, 3, then 4, 6, 8, 10, then 12, 16 and
        // so on.
        const auto extra = std::uint8_t (s >> 2);
        codes[std::size_t (s)] = { extra, base };
        base += 1u << extra;
    }
    return codes;
}

inline constexpr auto lCodes = smallThenWide<lSymbols> ({ 2, 3, 5, 8 });
inline constexpr auto mCodes = smallThenWide<mSymbols> ({ 3, 5, 8, 11 });
inline constexpr auto dCodes = distanceCodes();

static_assert (lCodes[19].base == 60 && mCodes[19].base == 312 && dCodes[63].base == 229372);

} // namespace qv::lzfse
