#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

// One decoded MIDI 1.0 channel message, or another kind the MIDI module passes over. A plain value.
struct MIDIEvent
{
    enum class Kind
    {
        noteOn,
        noteOff,
        controlChange,
        other
    };

    Kind kind = Kind::other;
    // Note or controller number, 0 to 127.
    std::uint8_t number = 0;
    // Velocity or controller value, 0 to 127.
    std::uint8_t value = 0;
    // 0 is the first channel.
    std::uint8_t channel = 0;

    // The event of one complete message. A Note On of velocity 0 is a Note Off, as MIDI defines
    // it; data bytes are masked to 7 bits; anything that is not a note or control change, or a
    // message cut short, is other.
    static MIDIEvent fromBytes (std::span<const std::uint8_t> bytes) noexcept;
    // The three bytes of a note or control change; empty for other.
    std::vector<std::uint8_t> toBytes() const;

    bool operator== (const MIDIEvent&) const = default;
};

// An endpoint of the system's MIDI set-up: a source sends MIDI to the program, a destination
// receives it. The unique ID stays the same for the endpoint while it exists.
struct MIDIEndpoint
{
    std::string name;
    std::int32_t uniqueID = 0;
    std::string displayName;

    bool operator== (const MIDIEndpoint&) const = default;
};

} // namespace qv
