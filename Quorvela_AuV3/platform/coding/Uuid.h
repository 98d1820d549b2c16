#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A 128-bit universally unique identifier; the nil UUID when default-constructed.
// A value type, usable on any thread.
class Uuid
{
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() noexcept = default;
    constexpr explicit Uuid (const Bytes& value) noexcept : bytes (value) {}

    // A version 4 UUID from the operating system's random source.
    static Uuid random();
    // Accepts only the 8-4-4-4-12 hex form, in upper or lower case.
    static std::optional<Uuid> parse (std::string_view text) noexcept;

    // The 8-4-4-4-12 form in upper case.
    std::string toString() const;
    const Bytes& data() const noexcept { return bytes; }
    bool isNil() const noexcept { return *this == Uuid(); }

    friend constexpr auto operator<=> (const Uuid&, const Uuid&) noexcept = default;

private:
    Bytes bytes {};
};

} // namespace qv

template <>
struct std::hash<qv::Uuid>
{
    std::size_t operator() (const qv::Uuid& uuid) const noexcept;
};
