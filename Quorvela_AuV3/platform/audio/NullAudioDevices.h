#pragma once

#include <string>
#include <vector>

namespace juce {
class AudioIODeviceType;
}

namespace qv {

// The "Null" audio devices: a device type for JUCE's device manager whose devices play into
// nothing and record silence, each on a thread of its own at the device's rate. They let the
// media player run, and its pictures follow the played file, on a machine without a sound card.
// The table of devices is process-wide: "Null Input" (one input channel) and "Null Output" (two
// output channels) at start; adding or removing one is announced to every null device type as a
// change of its device list, as plugging a device in or out is. Any thread.
struct NullAudioDevices
{
    struct Device
    {
        std::string name;
        int inputChannels = 0;
        int outputChannels = 0;
    };

    static constexpr const char* typeName = "Null";

    static std::vector<Device> list();
    // Adds the device, or replaces the one of that name.
    static void add (Device device);
    static void remove (const std::string& name);
    // Back to the two devices of the start.
    static void reset();

    // A new device type over the table, for a device manager to own.
    static juce::AudioIODeviceType* createType();
};

} // namespace qv
