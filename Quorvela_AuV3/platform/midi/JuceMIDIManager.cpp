/*
 * Lists MIDI devices through JUCE, opens tagged connections to them and polls for set-up changes.
 * A device is known outside by a hash of its identifier, so opening one lists the devices again
 * and looks for the same hash. Incoming messages pass from JUCE's receive thread through a
 * callback object to the connection's handler. The watcher thread shares the stop flag and the
 * set-up handler with the other threads, each under its own mutex. The end of the file chooses
 * between this manager and an installed factory.
 */
#include "platform/midi/JuceMIDIManager.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <utility>

namespace qv {

namespace {

// Only one name comes from each device, so it serves as both the name and the display name.
std::vector<MIDIEndpoint> endpoints (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<MIDIEndpoint> list;
    for (const auto& device : devices)
    {
        const auto identifier = device.identifier.toStdString();
        list.push_back ({ device.name.toStdString(), JuceMIDIManager::uniqueID (identifier), device.name.toStdString() });
    }
    return list;
}

// JUCE's identifier of the endpoint with the unique ID, or empty.
juce::String identifierOf (const juce::Array<juce::MidiDeviceInfo>& devices, std::int32_t uniqueID)
{
    // A hash cannot be turned back into an identifier, so each device's identifier is hashed and
    // compared; the first match wins.
    for (const auto& device : devices)
        if (JuceMIDIManager::uniqueID (device.identifier.toStdString()) == uniqueID)
            return device.identifier;
    return {};
}

} // namespace

// Decodes JUCE's messages on its receive thread and hands each on as a batch of one.
class JuceMIDIManager::InputCallback final : public juce::MidiInputCallback
{
public:
    explicit InputCallback (EventHandler handlerToUse) : handler (std::move (handlerToUse)) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const auto* data = message.getRawData();
        const auto size = static_cast<std::size_t> (message.getRawDataSize());
        // A message that is no note or control change still reaches the handler, as an event of
        // kind other.
        handler ({ MIDIEvent::fromBytes ({ data, size }) });
    }

private:
    EventHandler handler;
};

// The device holds a bare pointer to the callback. Members are destroyed in reverse order, so the
// device goes first; keep callback declared above it.
struct JuceMIDIManager::Input
{
    std::string tag;
    std::unique_ptr<InputCallback> callback;
    std::unique_ptr<juce::MidiInput> device;
};

JuceMIDIManager::JuceMIDIManager (std::string clientName) : name (std::move (clientName)) {}

JuceMIDIManager::~JuceMIDIManager()
{
    {
        // Set under the mutex, so the watcher cannot test the flag, miss the wake and sleep on.
        // The join comes before the members go because the watcher reads them.
        const std::lock_guard lock (watchMutex);
        stopping = true;
    }
    watchWake.notify_all();
    if (watcher.joinable())
        watcher.join();
    removeAllConnections();
}

std::int32_t JuceMIDIManager::uniqueID (const std::string& identifier) noexcept
{
    // FNV-1a, folded to 32 bits: the same device gets the same ID in every run.
    std::uint32_t hash = 2166136261u;
    for (const auto c : identifier)
    {
        // The cast keeps a negative char from being sign-extended, which would flip the upper 24
        // bits of the hash as well.
        hash ^= static_cast<std::uint8_t> (c);
        hash *= 16777619u;
    }
    // Hashes from 2147483648 up come out as negative IDs.
    return static_cast<std::int32_t> (hash);
}

bool JuceMIDIManager::start()
{
    // Without the sequencer there is nothing to list or watch.
    const bool available = juce::File ("/dev/snd/seq").exists();
    // A repeated call keeps the running watcher; assigning to a thread that is still joinable
    // would terminate the program.
    if (available && ! watcher.joinable())
        watcher = std::thread ([this] { watch(); });
    return available;
}

void JuceMIDIManager::setSetupHandler (SetupHandler handler)
{
    const std::lock_guard lock (handlerMutex);
    setupHandler = std::move (handler);
}

void JuceMIDIManager::watch()
{
    auto last = std::make_pair (sources(), destinations());
    std::unique_lock lock (watchMutex);
    // Gives true once stopping is set, which ends the loop, and false after a second without it,
    // which leads to the next comparison. The lock is let go while the devices are listed and the
    // handler runs.
    while (! watchWake.wait_for (lock, std::chrono::seconds (1), [this] { return stopping; }))
    {
        lock.unlock();
        auto now = std::make_pair (sources(), destinations());
        if (now != last)
        {
            last = std::move (now);
            SetupHandler handler;
            {
                // Copied under the lock and called outside it, so the handler may itself call
                // setSetupHandler(). A call already under way still uses the former handler.
                const std::lock_guard handlerLock (handlerMutex);
                handler = setupHandler;
            }
            if (handler)
                handler();
        }
        lock.lock();
    }
}

std::vector<MIDIEndpoint> JuceMIDIManager::sources() const
{
    return endpoints (juce::MidiInput::getAvailableDevices());
}

std::vector<MIDIEndpoint> JuceMIDIManager::destinations() const
{
    return endpoints (juce::MidiOutput::getAvailableDevices());
}

void JuceMIDIManager::removeAllConnections()
{
    for (auto& input : inputs)
        if (input->device != nullptr)
            input->device->stop();
    inputs.clear();
    outputs.clear();
}

bool JuceMIDIManager::addInputConnection (const MIDIEndpoint& source, const std::string& tag, EventHandler handler)
{
    const auto identifier = identifierOf (juce::MidiInput::getAvailableDevices(), source.uniqueID);
    if (identifier.isEmpty())
        return false;
    auto input = std::make_unique<Input>();
    input->tag = tag;
    input->callback = std::make_unique<InputCallback> (std::move (handler));
    // The callback lives on the heap, so the pointer given here stays valid when the Input is
    // moved into the list.
    input->device = juce::MidiInput::openDevice (identifier, input->callback.get());
    if (input->device == nullptr)
        return false;
    input->device->start();
    inputs.push_back (std::move (input));
    return true;
}

bool JuceMIDIManager::addOutputConnection (const MIDIEndpoint& destination, const std::string& tag)
{
    const auto identifier = identifierOf (juce::MidiOutput::getAvailableDevices(), destination.uniqueID);
    if (identifier.isEmpty())
        return false;
    auto device = juce::MidiOutput::openDevice (identifier);
    if (device == nullptr)
        return false;
    // A tag has one output: a new device replaces and closes the former one. A failed opening
    // returns earlier and leaves the former in place.
    outputs[tag] = std::move (device);
    return true;
}

bool JuceMIDIManager::hasOutputConnection (const std::string& tag) const
{
    return outputs.contains (tag);
}

bool JuceMIDIManager::send (const std::string& tag, const MIDIEvent& event)
{
    const auto found = outputs.find (tag);
    const auto bytes = event.toBytes();
    // An event of kind other has no bytes, so it is refused like an unknown tag.
    if (found == outputs.end() || bytes.empty())
        return false;
    found->second->sendMessageNow (juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())));
    return true;
}

//==============================================================================
namespace {

std::mutex& factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

MIDIManager::Factory& installedFactory()
{
    static MIDIManager::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<MIDIManager> MIDIManager::makeSystemManager (std::string_view clientName)
{
    Factory factory;
    {
        const std::lock_guard lock (factoryMutex());
        // Copied so that the factory runs without the lock; one that calls back into these two
        // functions would otherwise deadlock.
        factory = installedFactory();
    }
    if (factory)
        return factory (clientName);
    return std::make_shared<JuceMIDIManager> (std::string (clientName));
}

void MIDIManager::setSystemFactory (Factory factory)
{
    const std::lock_guard lock (factoryMutex());
    installedFactory() = std::move (factory);
}

} // namespace qv
