#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace qv {

// The views of a list of model objects after the list changed, in the list's order: an object
// that had a view keeps it (a click or a drag under way on it goes on), one without gets a view
// from make, and the views of objects that left go. objectOf gives a view's object.
template <class View, class Object, class Make, class ObjectOf>
void keepViews (std::vector<std::unique_ptr<View>>& views, const std::vector<std::shared_ptr<Object>>& objects, Make&& make,
                ObjectOf&& objectOf)
{
    std::vector<std::unique_ptr<View>> kept;
    for (const auto& object : objects)
    {
        if (object == nullptr)
            continue;
        const auto found = std::find_if (views.begin(), views.end(), [&] (const auto& view) { return view != nullptr && objectOf (*view) == object; });
        kept.push_back (found != views.end() ? std::move (*found) : make (object));
    }
    views = std::move (kept);
}

} // namespace qv
