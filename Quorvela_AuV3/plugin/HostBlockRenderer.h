#pragma once

#include "plugin/Quorvela_AuV3AudioUnit.h"

#include <array>
#include <cstdint>
#include <span>

namespace qv {

// A MIDI message of a host block at its sample position.
struct HostMidiEvent
{
    std::int32_t samplePosition = 0;
    std::span<const std::uint8_t> bytes;
};

// Runs audio through the unit the way plug-in hosts hand it over: one block of channel buffers
// that the output replaces in place, split into render cycles no longer than the unit's frame
// limit, with the block's MIDI as render events. Audio thread only; it never allocates.
class HostBlockRenderer
{
public:
    explicit HostBlockRenderer (Quorvela_AuV3AudioUnit& audioUnit);

    // Takes the unit's render block; call after the unit allocated its render resources.
    void prepare();

    // Renders the block in place. On a failing cycle the rest of the block keeps its input, so
    // the audio still passes through; the first failing status is returned.
    OSStatus process (std::span<float* const> channels, std::uint32_t frameCount,
                      std::span<const HostMidiEvent> midi = {}) noexcept;

private:
    static constexpr std::size_t maxEventsPerCycle = 256;

    OSStatus renderCycle (std::span<float* const> channels, std::uint32_t offset, std::uint32_t frames,
                          std::span<const HostMidiEvent> midi) noexcept;

    Quorvela_AuV3AudioUnit& unit;
    AUInternalRenderBlock renderBlock;
    double sampleTime = 0.0;
    std::array<AURenderEvent, maxEventsPerCycle> events {};
};

} // namespace qv
