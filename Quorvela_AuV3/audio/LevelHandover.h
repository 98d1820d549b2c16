#pragma once

#include <array>
#include <atomic>
#include <vector>

namespace qv {

// The spectrum levels on their way from the render queue to the main thread, in three buffers
// that change hands without a copy or a lock: the render queue's own, the main thread's own and
// the one between them in the slot. A tick writes its levels into the render buffer and trades it
// for the slot's, marking the slot fresh; a take on the main thread trades the main buffer for the
// fresh one. A tick that finds the slot not fresh asks for a take, so at most one take waits at a
// time and each finds the slot fresh, holding the newest levels.
class LevelHandover
{
public:
    // Render queue: the buffer the next tick writes, as the last trade left it (any size).
    std::vector<float>& renderLevels() noexcept { return buffers[renderIndex]; }

    // Render queue: hands the render buffer over; true when the main thread must be asked for a
    // take (none is waiting).
    bool publish() noexcept
    {
        const unsigned previous = slot.exchange (renderIndex | freshBit, std::memory_order_acq_rel);
        renderIndex = previous & indexMask;
        return (previous & freshBit) == 0;
    }

    // Main thread, once for every publish that asked for it: the newest levels become the main
    // thread's.
    void take() noexcept
    {
        mainIndex = slot.exchange (mainIndex, std::memory_order_acq_rel) & indexMask;
    }

    // Main thread: the levels of the last take; empty before the first.
    const std::vector<float>& mainLevels() const noexcept { return buffers[mainIndex]; }

private:
    static constexpr unsigned indexMask = 3;
    static constexpr unsigned freshBit = 4;

    std::array<std::vector<float>, 3> buffers;
    // The index of the buffer in the slot, with freshBit while it holds levels not yet taken.
    std::atomic<unsigned> slot { 1 };
    unsigned renderIndex = 0;
    unsigned mainIndex = 2;
};

} // namespace qv
