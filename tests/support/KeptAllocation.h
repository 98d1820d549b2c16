#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace qv::test {

// Memory for one shared object that stays mapped after the object is released: freeing it fills
// it with a mark instead of giving it back, so a later write into the released object changes the
// mark. For tests of work queued for an object that is gone by the time the work runs. The
// allocation must outlive the object and every weak reference to it.
class KeptAllocation
{
public:
    // The object and its control block, in this allocation.
    template <class T, class... Arguments>
    std::shared_ptr<T> make (Arguments&&... arguments)
    {
        return std::allocate_shared<T> (Allocator<T> { this }, std::forward<Arguments> (arguments)...);
    }

    // Whether the object's memory has been freed (the object and every weak reference are gone).
    bool released() const noexcept { return freed; }

    // Whether nothing has written into the memory since it was freed.
    bool untouchedSinceRelease() const noexcept
    {
        return freed && std::all_of (storage, storage + used, [] (std::byte b) { return b == mark; });
    }

    template <class T>
    struct Allocator
    {
        using value_type = T;

        KeptAllocation* owner;

        template <class U>
        Allocator (const Allocator<U>& other) noexcept : owner (other.owner) {}
        explicit Allocator (KeptAllocation* allocation) noexcept : owner (allocation) {}

        T* allocate (std::size_t count) { return static_cast<T*> (owner->take (count * sizeof (T), alignof (T))); }
        void deallocate (T*, std::size_t) noexcept { owner->release(); }

        template <class U>
        bool operator== (const Allocator<U>& other) const noexcept { return owner == other.owner; }
    };

private:
    static constexpr std::byte mark { 0xA5 };
    static constexpr std::size_t capacity = 16384;

    void* take (std::size_t bytes, std::size_t alignment)
    {
        if (used != 0 || bytes > capacity || alignment > alignof (std::max_align_t))
            throw std::bad_alloc();
        used = bytes;
        return storage;
    }

    void release() noexcept
    {
        std::memset (storage, static_cast<int> (mark), used);
        freed = true;
    }

    alignas (std::max_align_t) std::byte storage[capacity] {};
    std::size_t used = 0;
    bool freed = false;
};

} // namespace qv::test
