#pragma once

// Replaces the global allocation functions with ones that count the heap allocations made on
// the calling thread while counting is armed. Include in exactly one source file of a program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace qv::testing {

struct AllocationCounter
{
    static inline thread_local bool armed = false;
    static inline thread_local std::size_t count = 0;
};

// Counts the allocations of the calling thread from construction to destruction.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() { AllocationCounter::count = 0; AllocationCounter::armed = true; }
    ~ScopedAllocationCount() { AllocationCounter::armed = false; }
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    std::size_t allocations() const noexcept { return AllocationCounter::count; }
};

} // namespace qv::testing

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size)
{
    if (qv::testing::AllocationCounter::armed)
        ++qv::testing::AllocationCounter::count;
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
