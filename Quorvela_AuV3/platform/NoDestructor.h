#pragma once

#include <new>
#include <utility>

namespace qv {

// Storage for a process-wide object that is made on first use and never destroyed. Work still
// queued on the render thread while the process exits then finds every object it may reach: a
// function-local static would be destroyed before the queue that outlives it has drained. What
// the object holds stays reachable, so leak checkers do not report it.
template <class T>
class NoDestructor
{
public:
    // Builds the object from what the factory returns; a throwing factory leaves nothing made.
    template <class Factory>
    explicit NoDestructor (Factory&& make)
    {
        ::new (static_cast<void*> (storage)) T (std::forward<Factory> (make)());
    }

    NoDestructor (const NoDestructor&) = delete;
    NoDestructor& operator= (const NoDestructor&) = delete;

    T& get() noexcept { return *std::launder (reinterpret_cast<T*> (storage)); }

private:
    alignas (T) unsigned char storage[sizeof (T)];
};

} // namespace qv
