#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qv {

// The standard move of the element at from to the offset to, counted in the list before the
// move: the element lands before the one that stood at to (at the end for the list's size).
// Moving towards the end therefore takes offset target + 1 to land after the target. Indices
// past the end are clamped; from must lie inside the list.
template <class List>
void moveElement (List& list, std::size_t from, std::size_t to)
{
    auto element = std::move (list[from]);
    list.erase (std::next (list.begin(), static_cast<std::ptrdiff_t> (from)));
    const auto insertAt = std::min (to > from ? to - 1 : to, list.size());
    list.insert (std::next (list.begin(), static_cast<std::ptrdiff_t> (insertAt)), std::move (element));
}

// Where a drop on the row at target puts the element from from: after the target when moving
// towards the end, before it otherwise.
constexpr std::size_t dropOffset (std::size_t from, std::size_t target) noexcept
{
    return from < target ? target + 1 : target;
}

} // namespace qv
