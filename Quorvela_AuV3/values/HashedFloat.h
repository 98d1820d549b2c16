#pragma once

#include <bit>
#include <cstdint>

namespace qv {

// True when two floats feed a hash alike: the same bits, with -0 and +0 taken as one. Equality
// built on it agrees with the hash, and a value holding a NaN still equals itself.
inline bool sameHashedFloat (float a, float b) noexcept
{
    if (a == 0.0f && b == 0.0f)
        return true;
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

} // namespace qv
