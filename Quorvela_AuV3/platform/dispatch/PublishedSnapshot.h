#pragma once

#include "platform/dispatch/Signal.h"

#include <atomic>
#include <memory>
#include <utility>

namespace qv {

// An observable value that another thread reads as a whole: the main thread sets and observes
// it as with Published, and every assignment also swaps in an immutable copy that the render
// thread takes with snapshot(). A reader keeps the copy it took for as long as it needs it, so a
// list being walked on the render thread is never edited under it.
template <class T>
class PublishedSnapshot
{
public:
    PublishedSnapshot() : PublishedSnapshot (T {}) {}
    explicit PublishedSnapshot (T initial)
        : current (std::move (initial)), shared (std::make_shared<const T> (current))
    {
    }

    //==============================================================================
    // Main thread.

    const T& get() const noexcept { return current; }
    operator const T&() const noexcept { return current; }

    void set (T newValue)
    {
        current = std::move (newValue);
        shared.store (std::make_shared<const T> (current), std::memory_order_release);
        changed.emit (current);
    }

    PublishedSnapshot& operator= (T newValue)
    {
        set (std::move (newValue));
        return *this;
    }

    // Changes the value in place through the function, then publishes it like set().
    template <class Edit>
    void modify (Edit&& edit)
    {
        T edited = current;
        std::forward<Edit> (edit) (edited);
        set (std::move (edited));
    }

    // The slot runs after every assignment with the new value.
    [[nodiscard]] Subscription subscribe (typename Signal<const T&>::Slot slot) const
    {
        return changed.connect (std::move (slot));
    }

    //==============================================================================
    // Any thread.

    // The value as of the last assignment; never null.
    std::shared_ptr<const T> snapshot() const noexcept { return shared.load (std::memory_order_acquire); }

private:
    T current;
    std::atomic<std::shared_ptr<const T>> shared;
    mutable Signal<const T&> changed;
};

} // namespace qv
