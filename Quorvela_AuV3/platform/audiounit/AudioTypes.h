#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace qv {

// The audio-unit vocabulary the plug-in shell is written in: status codes, time stamps,
// buffer lists, render events and component descriptions. Plain data, any thread.

using OSStatus = std::int32_t;
using AUAudioFrameCount = std::uint32_t;
using AUEventSampleTime = std::int64_t;
using AUParameterAddress = std::uint64_t;
using AUValue = float;
using AudioUnitRenderActionFlags = std::uint32_t;

namespace AudioUnitStatus {
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus uninitialized = -10867;
inline constexpr OSStatus tooManyFramesToProcess = -10874;
inline constexpr OSStatus failedInitialization = -10875;
inline constexpr OSStatus noConnection = -10876;
} // namespace AudioUnitStatus

// The error domain of audio-unit status codes.
inline constexpr const char* osStatusErrorDomain = "NSOSStatusErrorDomain";

// An error result of the audio-unit layer: a domain and a status code.
class AUError : public std::runtime_error
{
public:
    AUError (std::string errorDomain, OSStatus statusCode, const std::string& message)
        : std::runtime_error (message), domain (std::move (errorDomain)), code (statusCode)
    {
    }

    std::string domain;
    OSStatus code;
};

struct AudioTimeStamp
{
    double sampleTime = 0.0;
    std::uint64_t hostTime = 0;
};

// One buffer of a list: in the deinterleaved format each holds one channel.
struct AudioBuffer
{
    std::uint32_t numberChannels = 1;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;
};

// A fixed-capacity buffer list, so building one on the audio thread never allocates.
struct AudioBufferList
{
    static constexpr std::uint32_t capacity = 8;

    std::uint32_t numberBuffers = 0;
    std::array<AudioBuffer, capacity> buffers {};

    std::span<AudioBuffer> active() noexcept { return { buffers.data(), numberBuffers }; }
    std::span<const AudioBuffer> active() const noexcept { return { buffers.data(), numberBuffers }; }
};

// A sample format: 32-bit float, deinterleaved.
struct AudioFormat
{
    double sampleRate = 44100.0;
    std::uint32_t channelCount = 2;

    bool operator== (const AudioFormat&) const = default;
};

enum class AURenderEventType : std::uint8_t
{
    parameter = 1,
    parameterRamp = 2,
    midi = 8,
    midiSysEx = 9,
    midiEventList = 10,
};

// One event of a render cycle's list, linked to the next in time order.
struct AURenderEvent
{
    const AURenderEvent* next = nullptr;
    AUEventSampleTime eventSampleTime = 0;
    AURenderEventType eventType = AURenderEventType::parameter;
    // Parameter events.
    AUParameterAddress parameterAddress = 0;
    AUValue value = 0.0f;
    // MIDI events: the message bytes.
    std::span<const std::uint8_t> midiData;
};

// Identifies an audio-unit component by type, subtype and manufacturer codes.
struct AudioComponentDescription
{
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;

    bool operator== (const AudioComponentDescription&) const = default;
};

// A four-character code, as component descriptions use them.
constexpr std::uint32_t fourCharCode (const char (&code)[5])
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (code[0])) << 24)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (code[1])) << 16)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (code[2])) << 8)
         | static_cast<std::uint32_t> (static_cast<unsigned char> (code[3]));
}

} // namespace qv
