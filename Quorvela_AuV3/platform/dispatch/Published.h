#pragma once

#include "platform/dispatch/Signal.h"

#include <utility>

namespace qv {

// An observable value: the value plus a change signal, for the views to follow. Owned by the
// message thread: read, set and subscribe there only. Every assignment is announced, as the
// views expect; setIfChanged skips equal values.
template <class T>
class Published
{
public:
    Published() = default;
    explicit Published (T initial) : current (std::move (initial)) {}

    const T& get() const noexcept { return current; }
    operator const T&() const noexcept { return current; }

    void set (T newValue)
    {
        current = std::move (newValue);
        changed.emit (current);
    }

    Published& operator= (T newValue)
    {
        set (std::move (newValue));
        return *this;
    }

    // Sets and announces only when the value differs; returns whether it did.
    bool setIfChanged (T newValue)
    {
        if (current == newValue)
            return false;
        set (std::move (newValue));
        return true;
    }

    // The slot runs after every assignment with the new value.
    [[nodiscard]] Subscription subscribe (typename Signal<const T&>::Slot slot) const
    {
        return changed.connect (std::move (slot));
    }

private:
    T current {};
    // Observing does not change the value, so a const value can be subscribed to.
    mutable Signal<const T&> changed;
};

} // namespace qv
