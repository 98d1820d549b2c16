#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qv {

// Where the float values and their range stages live: fixed slots in large chunks, so that values
// made one after another lie next to each other and a frame that updates them in turn walks memory
// in a row instead of chasing pointers across the heap. Slots are handed out in address order from
// the lowest chunk with room, and a chunk goes back to the system once its last slot is free.
// Allocation and release may come from any thread (values are made on the main thread and may be
// released on the render thread) and take a short lock; a frame's update does neither. The values
// use the one shared pool, made on first use and never destroyed, so a value released while the
// process exits still finds it.
class ValuePool
{
public:
    ValuePool();
    ~ValuePool();

    // The largest object (with its shared pointer's control block) a slot holds.
    static constexpr std::size_t slotSize = 192;
    // Every slot starts on a cache line.
    static constexpr std::size_t slotAlignment = 64;

    static ValuePool& shared();

    ValuePool (const ValuePool&) = delete;
    ValuePool& operator= (const ValuePool&) = delete;

    // One slot; throws std::bad_alloc when the system has no memory for a new chunk.
    void* allocate();
    // Returns the slot from this pool's allocate that the address lies in; null is ignored.
    void release (void* slot) noexcept;

    // Slots in use, and chunks held from the system.
    std::size_t slotsInUse() const;
    std::size_t chunkCount() const;

private:
    struct Chunk;
    struct State;

    std::unique_ptr<State> state;
};

// Allocates from ValuePool::shared(), for std::allocate_shared: the shared pointer's control block
// and the object share one slot. Object is the type made, which rebinding to the control block
// keeps. The block is placed in its slot so that the object's own fields start a cache line: what
// comes before them (the control block's counts and an enable_shared_from_this base, which no frame
// reads) fills the end of the line before, and a frame reading the fields at the front of the
// object touches one line instead of two.
template <class T, class Object = T>
struct PooledAllocator
{
    using value_type = T;

    PooledAllocator() noexcept = default;
    template <class U>
    PooledAllocator (const PooledAllocator<U, Object>&) noexcept {}

    // Bytes of the block ahead of the object's own fields.
    static constexpr std::size_t frontBytes()
    {
        std::size_t bytes = sizeof (T) - sizeof (Object);
        if constexpr (std::is_base_of_v<std::enable_shared_from_this<Object>, Object>)
            bytes += sizeof (std::enable_shared_from_this<Object>);
        return bytes;
    }

    // Where the block starts in its slot.
    static constexpr std::size_t placement = (ValuePool::slotAlignment - frontBytes() % ValuePool::slotAlignment) % ValuePool::slotAlignment;

    T* allocate (std::size_t count)
    {
        static_assert (sizeof (T) >= sizeof (Object));
        static_assert (placement + sizeof (T) <= ValuePool::slotSize, "the object no longer fits a pool slot");
        static_assert (alignof (T) <= ValuePool::slotAlignment && placement % alignof (T) == 0);
        if (count != 1)
            throw std::bad_array_new_length();
        return reinterpret_cast<T*> (static_cast<std::byte*> (ValuePool::shared().allocate()) + placement);
    }

    void deallocate (T* block, std::size_t) noexcept { ValuePool::shared().release (block); }

    template <class U>
    bool operator== (const PooledAllocator<U, Object>&) const noexcept { return true; }
};

// Makes a shared object in the pool.
template <class T, class... Args>
std::shared_ptr<T> makePooled (Args&&... args)
{
    return std::allocate_shared<T> (PooledAllocator<T> {}, std::forward<Args> (args)...);
}

} // namespace qv
