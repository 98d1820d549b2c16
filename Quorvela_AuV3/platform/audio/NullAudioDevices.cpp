/*
 * Runs JUCE audio devices without hardware: each started device has a worker thread that calls the
 * callback with silent input once per block period and drops what it writes. A process-wide table,
 * guarded by one mutex, holds the device list and the living device types. Adding, removing or
 * resetting edits the list under the lock, then queues a message-thread call that makes the
 * registered types rescan and tell their listeners. A type answers for names and creates devices
 * from the copy taken at its last scan, so a scan has to come first.
 */
#include "platform/audio/NullAudioDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

namespace {

std::vector<NullAudioDevices::Device> startingDevices()
{
    return { { "Null Input", 1, 0 }, { "Null Output", 0, 2 } };
}

class NullDeviceType;

// The lock guards both vectors. The type pointers do not own: each type enters itself in its
// constructor and leaves in its destructor.
struct Table
{
    std::mutex lock;
    std::vector<NullAudioDevices::Device> devices = startingDevices();
    // Registered and removed on the message thread.
    std::vector<NullDeviceType*> types;
};

Table& table()
{
    // Built on the first call; C++ makes that initialisation safe even when several threads arrive
    // together.
    static Table shared;
    return shared;
}

juce::StringArray channelNames (const char* prefix, int count)
{
    juce::StringArray names;
    // Names count from 1: "Output" with a count of 2 gives "Output 1" and "Output 2".
    for (int channel = 0; channel < count; ++channel)
        names.add (juce::String (prefix) + " " + juce::String (channel + 1));
    return names;
}

// One null device: calls its callback with silent inputs every block's worth of time.
class NullDevice final : public juce::AudioIODevice
{
public:
    NullDevice (const juce::String& name, int inputs, int outputs)
        : juce::AudioIODevice (name, NullAudioDevices::typeName), inputCount (inputs), outputCount (outputs)
    {
    }

    // Joins the worker before the members it uses go away; destroying a std::thread that is still
    // joinable would end the process.
    ~NullDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return channelNames ("Output", outputCount); }
    juce::StringArray getInputChannelNames() override { return channelNames ("Input", inputCount); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512, 1024, 2048 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate, int bufferSize) override
    {
        // The worker reads the channel sets, rate and block size without a lock, so it must have
        // ended before they change.
        close();
        activeInputs = inputs;
        // Clears the requested bits from inputCount up. With one input and bits 0 to 3 requested,
        // the highest bit is 3 and the three bits from 1 on are cleared. An empty request has
        // highest bit -1, which max turns into a length of 0.
        activeInputs.setRange (inputCount, std::max (0, activeInputs.getHighestBit() + 1 - inputCount), false);
        activeOutputs = outputs;
        activeOutputs.setRange (outputCount, std::max (0, activeOutputs.getHighestBit() + 1 - outputCount), false);
        // The rate must stay above zero because run() divides by it to get the block period.
        rate = sampleRate > 0.0 ? sampleRate : 48000.0;
        blockSize = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr)
            return;
        // A restart first ends the old worker and tells the old callback that it stopped;
        // assigning over a joinable thread would terminate the process.
        stop();
        callback = newCallback;
        // The callback is prepared before the thread exists, so no block can reach it earlier. The
        // flag is also set before the thread starts, since run() would otherwise leave its loop at
        // once.
        callback->audioDeviceAboutToStart (this);
        running = true;
        worker = std::thread ([this] { run(); });
    }

    void stop() override
    {
        // The exchange lets just one call go on to the join, so stopping twice, or stopping a
        // device that never started, does nothing.
        if (! running.exchange (false))
            return;
        // The worker looks at the flag once per block, so this can wait for a running callback and
        // up to one period of sleep.
        if (worker.joinable())
            worker.join();
        // Cleared only after the join, because run() uses the pointer unchecked; it also makes
        // audioDeviceStopped follow the last block.
        if (auto* stopped = std::exchange (callback, nullptr))
            stopped->audioDeviceStopped();
    }

    bool isPlaying() override { return running; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run()
    {
        const int inputs = activeInputs.countNumberOfSetBits();
        const int outputs = activeOutputs.countNumberOfSetBits();
        // At least one channel is allocated even when none is active; the callback still receives
        // the true count, which may be 0.
        juce::AudioBuffer<float> in (std::max (inputs, 1), blockSize);
        juce::AudioBuffer<float> out (std::max (outputs, 1), blockSize);
        in.clear();
        // For example, 512 frames at 48000 Hz make a period of about 10.67 ms.
        const auto period = std::chrono::duration<double> (blockSize / rate);
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            out.clear();
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), inputs, out.getArrayOfWritePointers(), outputs,
                                                       blockSize, {});
            // The deadline advances from the previous deadline, not from the current time, so
            // callback time and late wake-ups do not add up to drift. After a long delay the
            // sleeps return at once until the schedule is caught up.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    const int inputCount;
    const int outputCount;
    juce::BigInteger activeInputs;
    juce::BigInteger activeOutputs;
    double rate = 48000.0;
    int blockSize = 512;
    bool opened = false;
    // Atomic because the controlling thread clears it while the worker polls it. The plain members
    // the worker reads are set before it starts and left alone until it has been joined.
    std::atomic<bool> running { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread worker;
};

// The device type over the table; registered while it lives.
class NullDeviceType final : public juce::AudioIODeviceType
{
public:
    NullDeviceType() : juce::AudioIODeviceType (NullAudioDevices::typeName)
    {
        const std::lock_guard guard (table().lock);
        table().types.push_back (this);
    }

    ~NullDeviceType() override
    {
        const std::lock_guard guard (table().lock);
        std::erase (table().types, this);
    }

    void scanForDevices() override { scanned = NullAudioDevices::list(); }

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        // A device is listed only for directions in which it has channels, so "Null Input" appears
        // among the inputs alone. Positions in this filtered list are the indexes that
        // getIndexOfDevice returns.
        juce::StringArray names;
        for (const auto& device : scanned)
            if ((wantInputNames ? device.inputChannels : device.outputChannels) > 0)
                names.add (device.name);
        return names;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }

    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // Each direction is looked up by its own name: "Null Output" with "Null Input" gives 2
        // outputs and 1 input in one device. A name without a match leaves its count at 0, and two
        // zeros give no device.
        int inputs = 0, outputs = 0;
        for (const auto& device : scanned)
        {
            if (device.name == outputName.toStdString())
                outputs = device.outputChannels;
            if (device.name == inputName.toStdString())
                inputs = device.inputChannels;
        }
        if (inputs == 0 && outputs == 0)
            return nullptr;
        // Ownership passes to the caller. The device carries the output's name when there is one.
        return std::make_unique<NullDevice> (outputName.isNotEmpty() ? outputName : inputName, inputs, outputs).release();
    }

    void audioDeviceListChangedForNullDevices() { callDeviceChangeListeners(); }

private:
    std::vector<NullAudioDevices::Device> scanned;
};

// Tells every null type that its list changed, on the message thread, where JUCE's own types
// tell theirs and where the types come and go.
void announceChange()
{
    juce::MessageManager::callAsync ([] {
        std::vector<NullDeviceType*> types;
        {
            // The pointers are copied so the lock is free again before the scans: scanForDevices
            // calls list(), which takes the same non-recursive mutex and would deadlock.
            const std::lock_guard guard (table().lock);
            types = table().types;
        }
        // All types rescan before any listener is told, so a listener that queries another null
        // type also finds the new list.
        for (auto* type : types)
            type->scanForDevices();
        for (auto* type : types)
            type->audioDeviceListChangedForNullDevices();
    });
}

} // namespace

std::vector<NullAudioDevices::Device> NullAudioDevices::list()
{
    const std::lock_guard guard (table().lock);
    return table().devices;
}

void NullAudioDevices::add (Device device)
{
    {
        const std::lock_guard guard (table().lock);
        auto& devices = table().devices;
        // Replacing erases first and appends after, so a replaced device moves to the end of the
        // list.
        std::erase_if (devices, [&] (const Device& each) { return each.name == device.name; });
        devices.push_back (std::move (device));
    }
    announceChange();
}

void NullAudioDevices::remove (const std::string& name)
{
    {
        const std::lock_guard guard (table().lock);
        // An unknown name erases nothing, but the change is announced all the same.
        std::erase_if (table().devices, [&] (const Device& each) { return each.name == name; });
    }
    announceChange();
}

void NullAudioDevices::reset()
{
    {
        const std::lock_guard guard (table().lock);
        table().devices = startingDevices();
    }
    announceChange();
}

juce::AudioIODeviceType* NullAudioDevices::createType()
{
    return std::make_unique<NullDeviceType>().release();
}

} // namespace qv
