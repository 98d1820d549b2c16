/*
 * Decodes one LZVN block: a 12-byte header, then opcodes that each carry literals, a match or
 * both. The loop reduces an opcode to a literal count, a match count and a number of operand
 * bytes, and a shared tail does the bounds check and the writes to Output. The match distance
 * persists between opcodes, so the order of decoding matters.
 */
#include "platform/compression/LzfseDetail.h"

namespace qv::lzfse {

namespace {

bool undefinedOpcode (std::uint8_t op)
{
    return op == 0x1E || op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E
        || (op >= 0x70 && op <= 0x7F) || (op >= 0xD0 && op <= 0xDF);
}

} // namespace

std::size_t decodeLzvnBlock (std::span<const std::uint8_t> stream, std::size_t at, Output& output)
{
    if (stream.size() - at < 12)
        throw LzfseError ("truncated LZVN block header");
    const std::uint32_t rawBytes = readU32 (stream.data() + at + 4);
    const std::uint32_t payloadBytes = readU32 (stream.data() + at + 8);
    if (payloadBytes > stream.size() - at - 12)
        throw LzfseError ("truncated LZVN block");
    output.beginBlock (rawBytes);

    const std::uint8_t* payload = stream.data() + at + 12;
    const std::size_t n = payloadBytes;
    std::size_t p = 0;
    std::uint64_t distance = 0;     // none until an opcode sets it

    // Every opcode but the end marker must leave at least one byte after itself, its
    // operands and its literals: a sound stream always finishes with the end opcode.
    auto need = [&] (std::size_t count) {
        // Callers keep p below n, so the subtraction cannot wrap. The >= is what demands one byte
        // beyond count.
        if (count >= n - p)
            throw LzfseError ("truncated LZVN block");
    };

    for (;;)
    {
        if (p >= n)
            throw LzfseError ("truncated LZVN block");
        const std::uint8_t op = payload[p];
        std::size_t literalCount = 0;
        std::size_t matchCount = 0;
        std::size_t operandBytes = 0;

        if (op == 0x06)
        {
            if (n - p < 8)
                throw LzfseError ("truncated LZVN end marker");
            // The end marker is 8 bytes long and must finish the payload exactly.
            if (p + 8 != n)
                throw LzfseError ("LZVN data continues after its end marker");
            output.endBlock();
            return at + 12 + n;
        }
        // These opcodes do nothing. Like the end marker and some undefined opcodes, they have 6 in
        // the low three bits, so they must be caught before the general case reads them as
        // matches.
        if (op == 0x0E || op == 0x16)
        {
            need (1);
            p += 1;
            continue;
        }
        if (undefinedOpcode (op))
            throw LzfseError ("undefined LZVN opcode");

        if (op == 0xE0)
        {
            need (2);
            // One operand byte gives 16 to 271 literals; the short form below covers 1 to 15.
            literalCount = std::size_t (payload[p + 1]) + 16;
            operandBytes = 1;
        }
        else if (op > 0xE0 && op <= 0xEF)
            literalCount = op & 0x0F;
        else if (op == 0xF0)
        {
            need (2);
            // Match-only opcodes leave distance alone and so extend or repeat the previous match.
            matchCount = std::size_t (payload[p + 1]) + 16;
            operandBytes = 1;
        }
        else if (op > 0xF0)
            matchCount = op & 0x0F;
        else if (op >= 0xA0 && op <= 0xBF)
        {
            need (3);
            // Example: opcode 0xA9 with w = 8002 means 1 literal, then a match of (4 | 2) + 3 = 9
            // bytes at distance 2000.
            const std::uint32_t w = readU16 (payload + p + 1);
            literalCount = (op >> 3) & 3;
            matchCount = (((op & 7u) << 2) | (w & 3u)) + 3;
            distance = w >> 2;
            operandBytes = 2;
        }
        else
        {
            literalCount = op >> 6;
            matchCount = ((op >> 3) & 7u) + 3;
            switch (op & 7)
            {
                // Reuses the earlier distance. If none has been set it is still 0, which
                // Output::match rejects.
                case 6:
                    break;
                case 7:
                    need (3);
                    distance = readU16 (payload + p + 1);
                    operandBytes = 2;
                    break;
                default:
                    need (2);
                    // The low bits are 0 to 5 here, so distances reach 1535: opcode 0x4A followed
                    // by 0x10 is 1 literal and 4 bytes from 528 back.
                    distance = (std::uint64_t (op & 7) << 8) | payload[p + 1];
                    operandBytes = 1;
                    break;
            }
        }

        need (1 + operandBytes + literalCount);
        p += 1 + operandBytes;
        // Literals come before the match, which may copy from them.
        output.literals (payload + p, literalCount);
        p += literalCount;
        if (matchCount > 0)
            output.match (distance, matchCount);
    }
}

} // namespace qv::lzfse
