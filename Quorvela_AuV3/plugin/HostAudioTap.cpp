/*
 * Passes audio blocks between two threads through two rings, one for samples and one for block
 * lengths. push() fills both and then publishes the block count; drain() reads up to that count
 * and hands the space back through the read positions. Positions only grow, and a mask turns them
 * into ring indices.
 */
#include "plugin/HostAudioTap.h"

#include <algorithm>
#include <bit>

namespace qv {

HostAudioTap::HostAudioTap (std::size_t sampleCapacity, std::size_t blockCapacity)
    : samples (std::bit_ceil (std::max<std::size_t> (sampleCapacity, 1))),
      blockLengths (std::bit_ceil (std::max<std::size_t> (blockCapacity, 1))),
      sampleMask (samples.size() - 1),
      blockMask (blockLengths.size() - 1)
{
    scratch.reserve (samples.size());
}

bool HostAudioTap::push (std::span<const float> block) noexcept
{
    const auto writtenSamples = samplesWritten.load (std::memory_order_relaxed);
    const auto writtenBlocks = blocksWritten.load (std::memory_order_relaxed);
    // The acquire pairs with the release in drain(), so space counts as free only once the
    // consumer has finished copying out of it.
    const auto freeSamples = samples.size() - (writtenSamples - samplesRead.load (std::memory_order_acquire));
    const auto freeBlocks = blockLengths.size() - (writtenBlocks - blocksRead.load (std::memory_order_acquire));

    if (freeBlocks == 0 || block.size() > freeSamples)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    // Up to two runs: to the end of the ring, then from its start.
    const auto start = static_cast<std::size_t> (writtenSamples) & sampleMask;
    // With a ring of 8, a start of 6 and a block of 5, two samples go to indices 6 and 7 and three
    // to 0 to 2.
    const auto firstRun = std::min (block.size(), samples.size() - start);
    std::copy_n (block.data(), firstRun, samples.data() + start);
    std::copy_n (block.data() + firstRun, block.size() - firstRun, samples.data());

    blockLengths[static_cast<std::size_t> (writtenBlocks) & blockMask] = static_cast<std::uint32_t> (block.size());
    samplesWritten.store (writtenSamples + block.size(), std::memory_order_release);
    // Stored last: drain() starts from this count, so its acquire load also makes the samples and
    // the length visible.
    blocksWritten.store (writtenBlocks + 1, std::memory_order_release);
    return true;
}

std::size_t HostAudioTap::drain (FunctionRef<void (std::span<const float>)> receiver)
{
    const auto available = blocksWritten.load (std::memory_order_acquire);
    auto readBlocks = blocksRead.load (std::memory_order_relaxed);
    auto readSamples = samplesRead.load (std::memory_order_relaxed);
    std::size_t delivered = 0;

    for (; readBlocks < available; ++readBlocks, ++delivered)
    {
        const auto length = blockLengths[static_cast<std::size_t> (readBlocks) & blockMask];
        const auto start = static_cast<std::size_t> (readSamples) & sampleMask;
        const auto firstRun = std::min<std::size_t> (length, samples.size() - start);

        // No block is larger than the ring, and scratch was reserved at that size, so these copies
        // do not reallocate.
        scratch.assign (samples.data() + start, samples.data() + start + firstRun);
        scratch.insert (scratch.end(), samples.data(), samples.data() + (length - firstRun));
        readSamples += length;

        // Hand the space back before the receiver runs, which may take its time.
        samplesRead.store (readSamples, std::memory_order_release);
        blocksRead.store (readBlocks + 1, std::memory_order_release);
        receiver (std::span<const float> (scratch));
    }
    return delivered;
}

} // namespace qv
