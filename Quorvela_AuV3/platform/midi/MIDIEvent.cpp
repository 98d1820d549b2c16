/*
 * Converts between raw MIDI bytes and MIDIEvent values for notes and control changes. Both
 * directions use the same three status codes and mask data to 7 bits.
 */
#include "platform/midi/MIDIEvent.h"

namespace qv {

MIDIEvent MIDIEvent::fromBytes (std::span<const std::uint8_t> bytes) noexcept
{
    MIDIEvent event;
    if (bytes.size() < 3)
        return event;
    // The high four bits are the message type, the low four the channel: 0x93 0x3c 0x64 is a Note
    // On, channel 3, number 60, value 100.
    const auto status = static_cast<std::uint8_t> (bytes[0] & 0xf0);
    event.channel = static_cast<std::uint8_t> (bytes[0] & 0x0f);
    event.number = static_cast<std::uint8_t> (bytes[1] & 0x7f);
    event.value = static_cast<std::uint8_t> (bytes[2] & 0x7f);
    switch (status)
    {
        case 0x90: event.kind = event.value == 0 ? Kind::noteOff : Kind::noteOn; break;
        case 0x80: event.kind = Kind::noteOff; break;
        case 0xb0: event.kind = Kind::controlChange; break;
        // Resets the fields filled above, so all events of kind other compare equal.
        default: event = MIDIEvent {}; break;
    }
    return event;
}

std::vector<std::uint8_t> MIDIEvent::toBytes() const
{
    std::uint8_t status = 0;
    switch (kind)
    {
        case Kind::noteOn:        status = 0x90; break;
        case Kind::noteOff:       status = 0x80; break;
        case Kind::controlChange: status = 0xb0; break;
        case Kind::other:         return {};
    }
    return { static_cast<std::uint8_t> (status | (channel & 0x0f)), static_cast<std::uint8_t> (number & 0x7f),
             static_cast<std::uint8_t> (value & 0x7f) };
}

} // namespace qv
