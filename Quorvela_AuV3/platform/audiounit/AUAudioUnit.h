#pragma once

#include "platform/FunctionRef.h"
#include "platform/audiounit/AUParameter.h"
#include "platform/audiounit/AudioTypes.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// What the host knows of its musical timeline at the start of a render cycle.
struct AUHostMusicalContext
{
    double currentTempo = 120.0;
    double timeSignatureNumerator = 4.0;
    std::int64_t timeSignatureDenominator = 4;
    double currentBeatPosition = 0.0;
    std::int64_t sampleOffsetToNextBeat = 0;
    double currentMeasureDownbeatPosition = 0.0;
};

// Asks the host for its musical context; false when the host cannot tell. Audio thread only.
using AUHostMusicalContextBlock = std::function<bool (AUHostMusicalContext&)>;

// Pulls a bus's input for a render cycle into the given list.
using AURenderPullInputBlock = FunctionRef<OSStatus (AudioUnitRenderActionFlags& actionFlags,
                                                     const AudioTimeStamp& timestamp,
                                                     AUAudioFrameCount frameCount,
                                                     std::int64_t inputBusNumber,
                                                     AudioBufferList& inputData)>;

// Renders one cycle: the host's entry into the unit on its audio thread. The pull-input block
// is null when the host connected no input.
using AUInternalRenderBlock = std::function<OSStatus (AudioUnitRenderActionFlags& actionFlags,
                                                      const AudioTimeStamp& timestamp,
                                                      AUAudioFrameCount frameCount,
                                                      std::int64_t outputBusNumber,
                                                      AudioBufferList& outputData,
                                                      const AURenderEvent* realtimeEventListHead,
                                                      const AURenderPullInputBlock* pullInputBlock)>;

enum class AUAudioUnitBusType
{
    input,
    output,
};

// One bus of a unit with its format. The format is set by the host before render resources
// are allocated; it is not changed while the unit renders.
class AUAudioUnitBus
{
public:
    explicit AUAudioUnitBus (AudioFormat initialFormat) : busFormat (initialFormat) {}

    const AudioFormat& format() const noexcept { return busFormat; }

    // Sets the format; throws AUError when it has more channels than the bus allows.
    void setFormat (const AudioFormat& newFormat);

    std::uint32_t maximumChannelCount() const noexcept { return maxChannels; }
    void setMaximumChannelCount (std::uint32_t count) noexcept { maxChannels = count; }

private:
    AudioFormat busFormat;
    std::uint32_t maxChannels = 8;
};

// The buses of one direction, in order.
class AUAudioUnitBusArray
{
public:
    AUAudioUnitBusArray() = default;
    AUAudioUnitBusArray (AUAudioUnitBusType type, std::vector<std::shared_ptr<AUAudioUnitBus>> buses)
        : busType (type), busList (std::move (buses))
    {
    }

    AUAudioUnitBusType type() const noexcept { return busType; }
    std::size_t count() const noexcept { return busList.size(); }
    AUAudioUnitBus& operator[] (std::size_t index) const { return *busList.at (index); }

private:
    AUAudioUnitBusType busType = AUAudioUnitBusType::input;
    std::vector<std::shared_ptr<AUAudioUnitBus>> busList;
};

// The base of an audio unit as the host drives it: buses, render resources, the parameter tree,
// bypass, the render block and the saved state. Set-up calls come from the host's message or
// worker threads, never at the same time as each other; the render block runs on the audio thread.
class AUAudioUnit
{
public:
    explicit AUAudioUnit (AudioComponentDescription description);
    virtual ~AUAudioUnit() = default;

    AUAudioUnit (const AUAudioUnit&) = delete;
    AUAudioUnit& operator= (const AUAudioUnit&) = delete;

    const AudioComponentDescription& componentDescription() const noexcept { return unitDescription; }

    virtual AUAudioUnitBusArray& inputBusses() = 0;
    virtual AUAudioUnitBusArray& outputBusses() = 0;
    // Pairs of input and output channel counts the unit can process.
    virtual std::vector<int> channelCapabilities() const = 0;

    virtual AUAudioFrameCount maximumFramesToRender() const = 0;
    virtual void setMaximumFramesToRender (AUAudioFrameCount frames) = 0;

    virtual bool shouldBypassEffect() const = 0;
    virtual void setShouldBypassEffect (bool bypass) = 0;

    virtual AUParameterTree* parameterTree() const = 0;

    // The MIDI protocol the unit speaks.
    virtual int audioUnitMIDIProtocol() const = 0;

    // Prepares for rendering. Returns the error when the unit cannot render with its formats.
    [[nodiscard]] virtual std::optional<AUError> allocateRenderResources();
    virtual void deallocateRenderResources();
    bool renderResourcesAllocated() const noexcept { return allocated.load(); }

    virtual AUInternalRenderBlock internalRenderBlock() = 0;

    const AUHostMusicalContextBlock& musicalContextBlock() const noexcept { return hostMusicalContext; }
    void setMusicalContextBlock (AUHostMusicalContextBlock block) { hostMusicalContext = std::move (block); }

    // The saved state: every parameter's value by identifier.
    std::map<std::string, AUValue> fullState() const;

    // Restores saved values: each known, finite value is clamped to its parameter's range and
    // stored; then the all-values observer runs once, so the whole tree can announce itself.
    void setFullState (const std::map<std::string, AUValue>& state);

    // Observes changes of all parameter values at once (a restored state or preset).
    void setAllParameterValuesObserver (std::function<void()> observer) { allValuesObserver = std::move (observer); }

protected:
    void setRenderResourcesAllocated (bool isAllocated) noexcept { allocated.store (isAllocated); }

private:
    AudioComponentDescription unitDescription;
    std::atomic<bool> allocated { false };
    AUHostMusicalContextBlock hostMusicalContext;
    std::function<void()> allValuesObserver;
};

} // namespace qv
