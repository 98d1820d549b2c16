/*
 * Keeps observable records of the audio devices and publishes them as input and output lists
 * sorted by name. The engine's device listener calls refresh, which matches each scanned device to
 * its old record by the hash of system and name, so holders of a record keep seeing its updates.
 */
#include "audio/ObservableSCA.h"

#include <algorithm>
#include <functional>

namespace qv {

ObservableAudioDevice::ObservableAudioDevice (const AudioDeviceInfo& info)
    : device (info),
      identity (idOf (info.typeName, info.name)),
      rate (info.sampleRate),
      defaultInput (info.isDefaultInput),
      defaultOutput (info.isDefaultOutput)
{
}

std::uint32_t ObservableAudioDevice::idOf (const std::string& typeName, const std::string& name) noexcept
{
    // FNV-1a over "<system>:<name>": the same device has the same id in every run.
    std::uint32_t hash = 2166136261u;
    for (const char c : typeName + ":" + name)
    {
        // Plain char may be signed; without the cast, a byte above 127 would be sign-extended and
        // change the upper bits too. The multiplication wraps modulo 2^32, as the hash requires.
        hash ^= static_cast<unsigned char> (c);
        hash *= 16777619u;
    }
    return hash;
}

ObservableSCA::ObservableSCA (std::shared_ptr<AudioEngine> engine) : audioSystem (std::move (engine))
{
    refresh();
    listener = audioSystem->addDevicesListener ([this] { refresh(); });
}

ObservableSCA::~ObservableSCA()
{
    // The listener captures this, so it must be gone before the object is.
    audioSystem->removeDevicesListener (listener);
}

void ObservableSCA::refresh()
{
    const auto scanned = audioSystem->devices();
    DeviceList next;
    for (const auto& info : scanned)
    {
        const auto id = ObservableAudioDevice::idOf (info.typeName, info.name);
        const auto kept = std::find_if (availableDevices.begin(), availableDevices.end(),
                                        [id] (const auto& record) { return record->id() == id; });
        // A device whose channel counts changed gets a new record, since it may now belong in
        // different lists.
        if (kept != availableDevices.end() && (*kept)->info().inputChannels == info.inputChannels
            && (*kept)->info().outputChannels == info.outputChannels)
        {
            (*kept)->setIsDefaultInputDevice (info.isDefaultInput);
            (*kept)->setIsDefaultOutputDevice (info.isDefaultOutput);
            next.push_back (*kept);
        }
        else
            next.push_back (std::make_shared<ObservableAudioDevice> (info));
    }
    // Stored in scan order, before the copy is sorted for publishing.
    availableDevices = next;

    // Sorted by name, the order of equal names kept.
    std::stable_sort (next.begin(), next.end(), [] (const auto& a, const auto& b) { return a->name() < b->name(); });
    DeviceList in, out;
    for (const auto& record : next)
    {
        if (record->inputChannelCount() != 0)
            in.push_back (record);
        if (record->outputChannelCount() != 0)
            out.push_back (record);
    }
    inputs.setIfChanged (std::move (in));
    outputs.setIfChanged (std::move (out));
}

} // namespace qv
