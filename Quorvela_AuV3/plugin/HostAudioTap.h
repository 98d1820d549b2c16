#pragma once

#include "platform/FunctionRef.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// A lock-free single-producer, single-consumer queue of audio blocks: the audio thread pushes
// each render cycle's first input channel, the analyser side drains them in order. Its memory
// is fixed at construction, so pushing never allocates; a block that does not fit is dropped
// and counted (the picture may miss a block, the audio never waits).
class HostAudioTap
{
public:
    // Capacities are rounded up to powers of two.
    explicit HostAudioTap (std::size_t sampleCapacity = std::size_t (1) << 17, std::size_t blockCapacity = 256);

    // Producer (audio thread): appends one block. False when it did not fit.
    bool push (std::span<const float> samples) noexcept;

    // Consumer (one thread at a time): hands every waiting block, oldest first, to the receiver.
    // Returns how many blocks it delivered.
    std::size_t drain (FunctionRef<void (std::span<const float>)> receiver);

    std::uint64_t droppedBlocks() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    std::vector<float> samples;
    std::vector<std::uint32_t> blockLengths;
    std::size_t sampleMask;
    std::size_t blockMask;

    // Producer-owned write positions and consumer-owned read positions, counted without wrapping.
    alignas (64) std::atomic<std::uint64_t> samplesWritten { 0 };
    std::atomic<std::uint64_t> blocksWritten { 0 };
    alignas (64) std::atomic<std::uint64_t> samplesRead { 0 };
    std::atomic<std::uint64_t> blocksRead { 0 };
    alignas (64) std::atomic<std::uint64_t> dropped { 0 };

    std::vector<float> scratch;
};

} // namespace qv
