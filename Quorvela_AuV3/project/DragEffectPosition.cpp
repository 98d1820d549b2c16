#include "project/DragEffectPosition.h"

#include <algorithm>

namespace qv {

std::size_t DragEffectPosition::insertionIndex (std::size_t count) const noexcept
{
    if (std::holds_alternative<First> (pos))
        return 0;
    if (std::holds_alternative<Last> (pos))
        return count;
    // A place read before the list shrank still lands inside it.
    return count == 0 ? 0 : std::min (std::get<Index> (pos).value + 1, count);
}

std::size_t DragEffectPosition::itemIndex (std::size_t count) const noexcept
{
    if (std::holds_alternative<First> (pos))
        return 0;
    if (std::holds_alternative<Last> (pos))
        return count;
    return count == 0 ? 0 : std::get<Index> (pos).value;
}

} // namespace qv
