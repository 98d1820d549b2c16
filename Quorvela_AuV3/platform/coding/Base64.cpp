/*
 * Turns bytes into padded base64 text and back. Encoding packs three bytes at a time into four
 * characters and pads a shorter last group. Decoding checks the length, sets the padding aside,
 * then shifts six bits per character into an accumulator that gives up a byte once eight are
 * waiting. Both directions rest on one alphabet constant, which the decoder reads through a
 * reverse table built at compile time.
 */
#include "platform/coding/Base64.h"

#include <array>

namespace qv {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';
constexpr std::uint8_t notInAlphabet = 0xFF;

// Inverts the alphabet; 0xFF can mark the other entries because real values stop at 63.
constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table {};
    table.fill (notInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char> (alphabet[i])] = static_cast<std::uint8_t> (i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

} // namespace

std::string base64Encode (std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve ((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const std::uint32_t group = std::uint32_t (bytes[i]) << 16 | std::uint32_t (bytes[i + 1]) << 8 | bytes[i + 2];
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        // One leftover byte fills two characters and two bytes fill three, with the missing low
        // bits left zero, as the decoder demands. The single byte 0x4D gives 19 and 16, so "TQ==".
        std::uint32_t group = std::uint32_t (bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t (bytes[i + 1]) << 8;
        text += alphabet[group >> 18];
        text += alphabet[(group >> 12) & 63];
        text += rest == 2 ? alphabet[(group >> 6) & 63] : padding;
        text += padding;
    }
    return text;
}

std::string base64Encode (std::string_view bytes)
{
    return base64Encode (std::span (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> base64Decode (std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;

    // Padding may only fill the last one or two places of the last group.
    std::size_t padded = 0;
    // Non-empty text has at least four characters here, so size() - 2 cannot wrap. An "=" further
    // forward stays in digits and fails the table lookup.
    if (! text.empty() && text.back() == padding)
        padded = text[text.size() - 2] == padding ? 2 : 1;
    const std::string_view digits = text.substr (0, text.size() - padded);

    std::vector<std::uint8_t> bytes;
    bytes.reserve (text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bitCount = 0;
    for (const char c : digits)
    {
        const std::uint8_t value = decodeTable[static_cast<unsigned char> (c)];
        if (value == notInAlphabet)
            return std::nullopt;
        accumulator = (accumulator << 6 | value) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            // The cast drops higher bits that earlier bytes have already used.
            bytes.push_back (static_cast<std::uint8_t> (accumulator >> bitCount));
        }
    }
    // The bits left over from the last character must be zero, or two texts would decode alike.
    if (bitCount > 0 && (accumulator & ((1u << bitCount) - 1)) != 0)
        return std::nullopt;
    return bytes;
}

} // namespace qv
