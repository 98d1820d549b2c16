#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace qv::fuzz {

// The input as the bytes or the text a decoder takes.
inline std::span<const std::uint8_t> bytesOf (const std::uint8_t* data, std::size_t size) noexcept
{
    return { data, size };
}

inline std::string_view textOf (const std::uint8_t* data, std::size_t size) noexcept
{
    return { reinterpret_cast<const char*> (data), size };
}

// A plainly wrong result of a decoder, or a harness that cannot go on: stops the run as a crash
// would, so the fuzzer keeps the input.
[[noreturn]] inline void fail (const char* why) noexcept
{
    std::fprintf (stderr, "fuzz: %s\n", why);
    std::abort();
}

} // namespace qv::fuzz
