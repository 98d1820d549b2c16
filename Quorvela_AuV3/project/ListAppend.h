#pragma once

namespace qv {

// A copy of the list with the item, or the other list, added at its end: what a published list
// is assigned when something is added to it.
template <class List>
List appended (List list, const typename List::value_type& item)
{
    list.push_back (item);
    return list;
}

template <class List>
List appended (List list, const List& more)
{
    list.insert (list.end(), more.begin(), more.end());
    return list;
}

} // namespace qv
