#pragma once

#include <cstddef>
#include <functional>

namespace qv {

// Folds one hash into a running seed, so values hash as the ordered sequence of their parts.
constexpr std::size_t combineHash (std::size_t seed, std::size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Folds the std::hash of a value into the seed.
template <class T>
std::size_t combineHashOf (std::size_t seed, const T& value) noexcept
{
    return combineHash (seed, std::hash<T> {} (value));
}

} // namespace qv
