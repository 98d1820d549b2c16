#pragma once

#include "platform/audiounit/AUAudioUnit.h"
#include "platform/audiounit/AudioTypes.h"

#include <array>
#include <atomic>
#include <optional>
#include <span>

namespace qv {

// The unit's audio kernel: it stores the 35 host parameter values, one slot per address, and
// copies each input channel to its output. Every field is atomic: the render block reads and
// writes on the audio thread while the host's and the views' threads set and read parameters.
class Quorvela_AuV3DSPKernel
{
public:
    static constexpr std::size_t slotCount = 35;

    // The slot of a host parameter address: addresses 0 to 35 with 3 unassigned.
    static constexpr std::optional<std::size_t> slotForAddress (AUParameterAddress address) noexcept
    {
        if (address < 3)
            return static_cast<std::size_t> (address);
        if (address == 3 || address > 35)
            return std::nullopt;
        return static_cast<std::size_t> (address - 1);
    }

    Quorvela_AuV3DSPKernel();

    // Stores the value, widened to double, in the slot of the address; other addresses are ignored.
    void setParameter (AUParameterAddress address, AUValue value) noexcept;
    // The slot's value narrowed to float, or 0 for an address without a slot.
    AUValue getParameter (AUParameterAddress address) const noexcept;

    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }
    void setBypass (bool shouldBypass) noexcept { bypassed.store (shouldBypass, std::memory_order_relaxed); }

    double sampleRate() const noexcept { return currentSampleRate.load (std::memory_order_relaxed); }
    void setSampleRate (double rate) noexcept { currentSampleRate.store (rate, std::memory_order_relaxed); }

    AUAudioFrameCount maximumFramesToRender() const noexcept { return maxFramesToRender.load (std::memory_order_relaxed); }
    void setMaximumFramesToRender (AUAudioFrameCount frames) noexcept { maxFramesToRender.store (frames, std::memory_order_relaxed); }

    // Kept for the render cycle; set while render resources are allocated, not during rendering.
    void setMusicalContextBlock (AUHostMusicalContextBlock block) { musicalContextBlock = std::move (block); }

    // Applies one render event: parameter events store their value; MIDI and every other kind
    // carry nothing the kernel uses.
    void handleOneEvent (AUEventSampleTime now, const AURenderEvent& event) noexcept;

    // Copies each input channel to the output channel of the same index, frameCount samples.
    // The audio passes through unchanged, also while bypassed: a bypassed effect must not go silent.
    void process (std::span<const float* const> inputBuffers, std::span<float* const> outputBuffers,
                  AUEventSampleTime bufferStartTime, AUAudioFrameCount frameCount) noexcept;

private:
    AUHostMusicalContextBlock musicalContextBlock;
    std::atomic<double> currentSampleRate { 44100.0 };
    std::array<std::atomic<double>, slotCount> slots;
    std::atomic<bool> bypassed { false };
    std::atomic<AUAudioFrameCount> maxFramesToRender { 1024 };
};

} // namespace qv
