#pragma once

#include "platform/Console.h"
#include "project/ListMove.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// The drop target of a row of a simple list (a clip list, a list of texts) whose elements
// compare for equality: on entering, the dragged element takes the row's place (after it when
// moving towards the end), or, when it is not in the list, joins its end; the new list goes to
// onUpdate, which stores it where the list lives. A value made for each row when it is built,
// with the list as it stood then; main thread.
template <class T>
struct DragRelocateDelegate
{
    T item;
    std::vector<T> data;
    std::function<void (std::vector<T>)> onUpdate;
    std::optional<T> draggedItem;

    static bool validateDrop() noexcept { return true; }
    static bool performDrop() noexcept { return true; }

    // Prints "DropEntered"; refuses, printing "Failed drop" and what it found, when nothing is
    // dragged, the row is the dragged element's own, or the row's element is not in the list.
    bool dropEntered() const
    {
        consoleLine ("DropEntered");
        const auto row = std::find (data.begin(), data.end(), item);
        if (! draggedItem.has_value() || *draggedItem == item || row == data.end())
        {
            consoleLine ("Failed drop");
            consoleLine (std::string ("dragged is none: ") + (draggedItem.has_value() ? "false" : "true")
                         + ", dragged is the row: " + (draggedItem.has_value() && *draggedItem == item ? "true" : "false")
                         + ", row index: "
                         + (row == data.end() ? std::string ("none") : std::to_string (row - data.begin())));
            return false;
        }

        auto list = data;
        const auto to = static_cast<std::size_t> (row - data.begin());
        if (const auto from = std::find (data.begin(), data.end(), *draggedItem); from != data.end())
        {
            const auto at = static_cast<std::size_t> (from - data.begin());
            moveElement (list, at, dropOffset (at, to));
        }
        else
        {
            list.push_back (*draggedItem);
        }
        if (onUpdate)
            onUpdate (std::move (list));
        return true;
    }
};

} // namespace qv
