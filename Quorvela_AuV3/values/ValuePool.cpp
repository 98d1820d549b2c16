#include "values/ValuePool.h"

#include "platform/NoDestructor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qv {

namespace {

// A chunk is aligned to its own size, so a slot's chunk is found from the slot's address alone.
constexpr std::size_t chunkBytes = std::size_t { 64 } * 1024;
constexpr std::size_t wordBits = 64;
// Whole words of the free mask; what is left at the chunk's end stays unused.
constexpr std::size_t slotsPerChunk = chunkBytes / ValuePool::slotSize / wordBits * wordBits;
constexpr std::size_t freeWords = slotsPerChunk / wordBits;

static_assert (slotsPerChunk % wordBits == 0 && slotsPerChunk * ValuePool::slotSize <= chunkBytes);
static_assert (ValuePool::slotSize % ValuePool::slotAlignment == 0);

struct FreeMemory
{
    void operator() (void* memory) const noexcept { std::free (memory); }
};

} // namespace

struct ValuePool::Chunk
{
    std::unique_ptr<std::byte, FreeMemory> memory;
    // One bit per slot, set while the slot is free.
    std::array<std::uint64_t, freeWords> freeSlots {};
    std::size_t used = 0;

    Chunk()
        : memory (static_cast<std::byte*> (std::aligned_alloc (chunkBytes, chunkBytes)))
    {
        if (memory == nullptr)
            throw std::bad_alloc();
        freeSlots.fill (~std::uint64_t { 0 });
    }

    std::uintptr_t address() const noexcept { return reinterpret_cast<std::uintptr_t> (memory.get()); }

    // The lowest free slot, so a run of allocations walks the chunk upwards.
    void* take() noexcept
    {
        for (std::size_t word = 0; word < freeWords; ++word)
        {
            if (freeSlots[word] == 0)
                continue;
            const auto bit = static_cast<std::size_t> (std::countr_zero (freeSlots[word]));
            freeSlots[word] &= ~(std::uint64_t { 1 } << bit);
            ++used;
            return memory.get() + (word * wordBits + bit) * slotSize;
        }
        return nullptr;
    }

    void give (void* slot) noexcept
    {
        const auto index = (reinterpret_cast<std::uintptr_t> (slot) - address()) / slotSize;
        freeSlots[index / wordBits] |= std::uint64_t { 1 } << (index % wordBits);
        --used;
    }
};

struct ValuePool::State
{
    mutable std::mutex lock;
    // Ordered by address, so the lowest chunk with room is the first one found.
    std::vector<Chunk> chunks;
};

ValuePool& ValuePool::shared()
{
    static NoDestructor<ValuePool> pool ([] { return ValuePool {}; });
    return pool.get();
}

ValuePool::ValuePool()
    : state (std::make_unique<State>())
{
}

ValuePool::~ValuePool() = default;

void* ValuePool::allocate()
{
    const std::scoped_lock guard (state->lock);
    auto& chunks = state->chunks;
    for (auto& chunk : chunks)
        if (chunk.used < slotsPerChunk)
            return chunk.take();

    Chunk fresh;
    const auto place = std::lower_bound (chunks.begin(), chunks.end(), fresh.address(),
                                         [] (const Chunk& chunk, std::uintptr_t address) { return chunk.address() < address; });
    return chunks.insert (place, std::move (fresh))->take();
}

void ValuePool::release (void* slot) noexcept
{
    if (slot == nullptr)
        return;

    const auto owner = reinterpret_cast<std::uintptr_t> (slot) & ~(chunkBytes - 1);
    const std::scoped_lock guard (state->lock);
    auto& chunks = state->chunks;
    const auto chunk = std::lower_bound (chunks.begin(), chunks.end(), owner,
                                         [] (const Chunk& held, std::uintptr_t address) { return held.address() < address; });
    chunk->give (slot);
    // The last chunk stays, so a value made and released over and over does not go to the system
    // each time.
    if (chunk->used == 0 && chunks.size() > 1)
        chunks.erase (chunk);
}

std::size_t ValuePool::slotsInUse() const
{
    const std::scoped_lock guard (state->lock);
    std::size_t used = 0;
    for (const auto& chunk : state->chunks)
        used += chunk.used;
    return used;
}

std::size_t ValuePool::chunkCount() const
{
    const std::scoped_lock guard (state->lock);
    return state->chunks.size();
}

} // namespace qv
