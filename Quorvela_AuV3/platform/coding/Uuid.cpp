#include "platform/coding/Uuid.h"

#include <random>

namespace qv {

namespace {

// Character offsets of the dashes in the 36-character text form.
constexpr std::array<std::size_t, 4> dashPositions { 8, 13, 18, 23 };
constexpr std::size_t textLength = 36;
constexpr std::string_view upperHexDigits = "0123456789ABCDEF";

int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition (std::size_t i) noexcept
{
    for (auto position : dashPositions)
        if (position == i)
            return true;
    return false;
}

} // namespace

Uuid Uuid::random()
{
    // The kernel's random source (or the processor's), opened once per thread: making a device
    // costs far more than reading it (under a hypervisor it probes the processor each time), and
    // a project load makes an id for every value.
    thread_local std::random_device source;
    Bytes value;
    for (std::size_t i = 0; i < value.size(); i += 4)
    {
        const auto word = source();
        for (std::size_t b = 0; b < 4; ++b)
            value[i + b] = static_cast<std::uint8_t> (word >> (8 * b));
    }
    value[6] = static_cast<std::uint8_t> ((value[6] & 0x0f) | 0x40); // version 4
    value[8] = static_cast<std::uint8_t> ((value[8] & 0x3f) | 0x80); // RFC 4122 variant
    return Uuid (value);
}

std::optional<Uuid> Uuid::parse (std::string_view text) noexcept
{
    if (text.size() != textLength)
        return std::nullopt;

    Bytes value {};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (isDashPosition (i))
        {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int digit = hexValue (text[i]);
        if (digit < 0)
            return std::nullopt;
        auto& byte = value[nibble / 2];
        byte = static_cast<std::uint8_t> (nibble % 2 == 0 ? digit << 4 : byte | digit);
        ++nibble;
    }
    return Uuid (value);
}

std::string Uuid::toString() const
{
    std::string text;
    text.reserve (textLength);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (isDashPosition (text.size()))
            text += '-';
        text += upperHexDigits[bytes[i] >> 4];
        text += upperHexDigits[bytes[i] & 0x0f];
    }
    return text;
}

} // namespace qv

std::size_t std::hash<qv::Uuid>::operator() (const qv::Uuid& uuid) const noexcept
{
    // The bytes are already uniformly spread for random UUIDs; fold them into one word.
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        high = (high << 8) | uuid.data()[i];
        low = (low << 8) | uuid.data()[i + 8];
    }
    return std::hash<std::uint64_t> {} (high ^ (low * 0x9e3779b97f4a7c15ull));
}
