#pragma once

#include "platform/midi/MIDIManager.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace juce {
class MidiInput;
class MidiOutput;
} // namespace juce

namespace qv {

// The MIDI client over JUCE's MIDI classes (ALSA sequencer). An endpoint's unique ID is a stable
// 32-bit hash of JUCE's device identifier. JUCE tells of no set-up changes: a watcher thread
// compares the endpoint lists once a second and calls the set-up handler when they differ.
// Main thread, except where MIDIManager says otherwise.
class JuceMIDIManager final : public MIDIManager
{
public:
    explicit JuceMIDIManager (std::string clientName);
    ~JuceMIDIManager() override;

    bool start() override;
    void setSetupHandler (SetupHandler handler) override;

    std::vector<MIDIEndpoint> sources() const override;
    std::vector<MIDIEndpoint> destinations() const override;

    void removeAllConnections() override;
    bool addInputConnection (const MIDIEndpoint& source, const std::string& tag, EventHandler handler) override;
    bool addOutputConnection (const MIDIEndpoint& destination, const std::string& tag) override;
    bool hasOutputConnection (const std::string& tag) const override;
    bool send (const std::string& tag, const MIDIEvent& event) override;

    // The unique ID the manager gives a JUCE device identifier.
    static std::int32_t uniqueID (const std::string& identifier) noexcept;

private:
    class InputCallback;
    struct Input;

    void watch();

    std::string name;
    std::vector<std::unique_ptr<Input>> inputs;
    std::map<std::string, std::unique_ptr<juce::MidiOutput>> outputs;

    std::mutex handlerMutex;
    SetupHandler setupHandler;

    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool stopping = false;
    std::thread watcher;
};

} // namespace qv
