#pragma once

#include "platform/audio/AudioEngine.h"
#include "platform/dispatch/Published.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One audio device of the media player's lists, with what the device system says of it. Equal
// and hashed by id, which is stable for a device's system and name. Main thread. Held by
// std::shared_ptr: a player's chosen device may outlive its place in the lists.
class ObservableAudioDevice
{
public:
    explicit ObservableAudioDevice (const AudioDeviceInfo& info);

    std::uint32_t id() const noexcept { return identity; }
    const std::string& name() const noexcept { return device.name; }
    // The device system ("ALSA", "JACK", "Null"): what carries the device.
    const std::string& transportType() const noexcept { return device.typeName; }
    // "Unknown": the device systems here do not name one.
    std::string manufacturer() const { return "Unknown"; }
    // "<system>:<name>".
    std::string uid() const { return device.typeName + ":" + device.name; }
    std::string modelUID() const { return "Unknown"; }
    std::string clockSourceName() const { return "Default"; }
    std::uint32_t inputChannelCount() const noexcept { return static_cast<std::uint32_t> (device.inputChannels); }
    std::uint32_t outputChannelCount() const noexcept { return static_cast<std::uint32_t> (device.outputChannels); }
    bool isInputOnlyDevice() const noexcept { return device.outputChannels == 0 && device.inputChannels > 0; }
    bool isOutputOnlyDevice() const noexcept { return device.inputChannels == 0 && device.outputChannels > 0; }
    const std::vector<double>& nominalSampleRates() const noexcept { return device.sampleRates; }

    // The device's rate, 0 when it does not say.
    const Published<double>& nominalSampleRate() const noexcept { return rate; }
    void setNominalSampleRate (double newRate) { rate.set (newRate); }

    const Published<bool>& isDefaultInputDevice() const noexcept { return defaultInput; }
    void setIsDefaultInputDevice (bool value) { defaultInput.setIfChanged (value); }
    const Published<bool>& isDefaultOutputDevice() const noexcept { return defaultOutput; }
    void setIsDefaultOutputDevice (bool value) { defaultOutput.setIfChanged (value); }

    // What the engine opens.
    const AudioDeviceInfo& info() const noexcept { return device; }

    bool operator== (const ObservableAudioDevice& other) const noexcept { return identity == other.identity; }

    // The stable id of a device of a system.
    static std::uint32_t idOf (const std::string& typeName, const std::string& name) noexcept;

private:
    AudioDeviceInfo device;
    std::uint32_t identity;
    Published<double> rate;
    Published<bool> defaultInput;
    Published<bool> defaultOutput;
};

// The machine's audio devices as two published lists, kept current as devices come and go and
// the default devices change: one record per device, the ones with input channels and the ones
// with output channels, each sorted by name (a device with both is the same record in both).
// Main thread, where the engine tells it of changes.
class ObservableSCA
{
public:
    using DeviceList = std::vector<std::shared_ptr<ObservableAudioDevice>>;

    // Lists the engine's devices now and follows its changes while it lives.
    explicit ObservableSCA (std::shared_ptr<AudioEngine> engine);
    ~ObservableSCA();

    ObservableSCA (const ObservableSCA&) = delete;
    ObservableSCA& operator= (const ObservableSCA&) = delete;

    const Published<DeviceList>& inputDevices() const noexcept { return inputs; }
    const Published<DeviceList>& outputDevices() const noexcept { return outputs; }

    // Scans again: new devices get records, gone ones lose theirs, kept ones keep theirs and take
    // the system's default flags. The lists are published when they changed.
    void refresh();

private:
    std::shared_ptr<AudioEngine> audioSystem;
    int listener = 0;
    DeviceList availableDevices;
    Published<DeviceList> inputs;
    Published<DeviceList> outputs;
};

} // namespace qv
