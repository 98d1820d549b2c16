#pragma once

#include <cstddef>
#include <variant>

namespace qv {

// A place in one of the four effect lists a track shows: the shown chain's items, the same
// chain's items after its feedback, and the track's locked post- and pre-effects. A plain value.
struct DragEffectPosition
{
    enum class List
    {
        chainEffects,
        chainPostFeedback,
        trackLocked,
        trackPreLocked
    };

    // The place inside the list: an existing item's index, or one of its ends.
    struct Index { std::size_t value; bool operator== (const Index&) const = default; };
    struct First { bool operator== (const First&) const = default; };
    struct Last { bool operator== (const Last&) const = default; };
    using Pos = std::variant<Index, First, Last>;

    List list = List::chainEffects;
    Pos pos = Last {};

    static DragEffectPosition at (List list, std::size_t index) { return { list, Index { index } }; }
    static DragEffectPosition first (List list) { return { list, First {} }; }
    static DragEffectPosition last (List list) { return { list, Last {} }; }

    // Where an item dropped here is inserted into a list of count items: an item's place means
    // just after it (the start of an empty list), first the start, last the end.
    std::size_t insertionIndex (std::size_t count) const noexcept;
    // The item this place names when moving or removing, and the place a reorder aims at: an
    // item's place itself (the start of an empty list), first the start, last the end.
    std::size_t itemIndex (std::size_t count) const noexcept;

    bool operator== (const DragEffectPosition&) const = default;
};

} // namespace qv
