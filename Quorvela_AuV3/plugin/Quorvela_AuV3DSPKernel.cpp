/*
 * Host and view writes and the render cycle's parameter events meet in one array of atomics
 * through setParameter(), while process() reads none of them and only moves audio. Each access is
 * relaxed: a single value is never torn, but a reader may see changes to two parameters in either
 * order.
 */
#include "plugin/Quorvela_AuV3DSPKernel.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace qv {

Quorvela_AuV3DSPKernel::Quorvela_AuV3DSPKernel()
{
    // 1.0 until the parameter tree is installed, which pushes every default into its slot.
    for (auto& slot : slots)
        slot.store (1.0, std::memory_order_relaxed);
}

void Quorvela_AuV3DSPKernel::setParameter (AUParameterAddress address, AUValue value) noexcept
{
    // Addresses past the gap shift down by one: 2 is slot 2, 3 has none, 4 is slot 3 and 35 is
    // slot 34, the last.
    if (const auto slot = slotForAddress (address))
        slots[*slot].store (static_cast<double> (value), std::memory_order_relaxed);
}

AUValue Quorvela_AuV3DSPKernel::getParameter (AUParameterAddress address) const noexcept
{
    if (const auto slot = slotForAddress (address))
        return static_cast<AUValue> (slots[*slot].load (std::memory_order_relaxed));
    return 0.0f;
}

void Quorvela_AuV3DSPKernel::handleOneEvent (AUEventSampleTime, const AURenderEvent& event) noexcept
{
    if (event.eventType == AURenderEventType::parameter)
        setParameter (event.parameterAddress, event.value);
    // MIDI event lists, ramps, MIDI 1.0 and system-exclusive events: nothing to do.
}

void Quorvela_AuV3DSPKernel::process (std::span<const float* const> inputBuffers, std::span<float* const> outputBuffers,
                                      AUEventSampleTime, AUAudioFrameCount frameCount) noexcept
{
    assert (inputBuffers.size() == outputBuffers.size());
    // The assert vanishes in release builds, so the smaller count keeps both indexes in range.
    const auto channels = std::min (inputBuffers.size(), outputBuffers.size());
    for (std::size_t channel = 0; channel < channels; ++channel)
    {
        // A channel with a null pointer on either side is skipped. Distinct buffers must not
        // overlap, as memcpy requires.
        const float* input = inputBuffers[channel];
        float* output = outputBuffers[channel];
        // In place there is nothing to copy.
        if (input != nullptr && output != nullptr && input != output)
            std::memcpy (output, input, frameCount * sizeof (float));
    }
}

} // namespace qv
