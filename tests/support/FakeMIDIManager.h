#pragma once

// A MIDI client with endpoints the test chooses: events go in as raw bytes from a thread of its
// own, as a receive thread would deliver them, and what the program sends is recorded.

#include "platform/midi/MIDIManager.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::testing {

class FakeMIDIManager final : public MIDIManager
{
public:
    bool start() override
    {
        ++starts;
        return startSucceeds;
    }

    void setSetupHandler (SetupHandler handler) override { setup = std::move (handler); }

    std::vector<MIDIEndpoint> sources() const override { return sourceList; }
    std::vector<MIDIEndpoint> destinations() const override { return destinationList; }

    void removeAllConnections() override
    {
        const std::lock_guard lock (mutex);
        inputs.clear();
        outputTags.clear();
        ++removals;
    }

    bool addInputConnection (const MIDIEndpoint& source, const std::string& tag, EventHandler handler) override
    {
        const std::lock_guard lock (mutex);
        inputs.push_back ({ source, tag, std::move (handler) });
        return true;
    }

    bool addOutputConnection (const MIDIEndpoint& destination, const std::string& tag) override
    {
        const std::lock_guard lock (mutex);
        outputTags[tag] = destination;
        return true;
    }

    bool hasOutputConnection (const std::string& tag) const override
    {
        const std::lock_guard lock (mutex);
        return outputTags.contains (tag);
    }

    bool send (const std::string& tag, const MIDIEvent& event) override
    {
        const std::lock_guard lock (mutex);
        if (! outputTags.contains (tag))
            return false;
        const auto bytes = event.toBytes();
        sent.insert (sent.end(), bytes.begin(), bytes.end());
        return true;
    }

    // Delivers one message from the source with the unique ID, on another thread; false when no
    // input connection comes from it.
    bool receive (std::int32_t sourceID, std::vector<std::uint8_t> bytes)
    {
        EventHandler handler;
        {
            const std::lock_guard lock (mutex);
            for (const auto& input : inputs)
                if (input.source.uniqueID == sourceID)
                    handler = input.handler;
        }
        if (! handler)
            return false;
        std::thread ([&] { handler ({ MIDIEvent::fromBytes (bytes) }); }).join();
        return true;
    }

    std::vector<std::uint8_t> takeSent()
    {
        const std::lock_guard lock (mutex);
        return std::exchange (sent, {});
    }

    std::vector<std::string> inputTags() const
    {
        const std::lock_guard lock (mutex);
        std::vector<std::string> tags;
        for (const auto& input : inputs)
            tags.push_back (input.tag);
        return tags;
    }

    void announceSetupChange() const
    {
        if (setup)
            setup();
    }

    std::vector<MIDIEndpoint> sourceList;
    std::vector<MIDIEndpoint> destinationList;
    bool startSucceeds = true;
    int starts = 0;
    int removals = 0;

private:
    struct Input
    {
        MIDIEndpoint source;
        std::string tag;
        EventHandler handler;
    };

    mutable std::mutex mutex;
    SetupHandler setup;
    std::vector<Input> inputs;
    std::map<std::string, MIDIEndpoint> outputTags;
    std::vector<std::uint8_t> sent;
};

// Installs a factory that hands out the one fake for as long as it lives.
struct ScopedFakeMIDI
{
    ScopedFakeMIDI()
    {
        MIDIManager::setSystemFactory ([fake = manager] (std::string_view) { return fake; });
    }
    ~ScopedFakeMIDI() { MIDIManager::setSystemFactory ({}); }

    std::shared_ptr<FakeMIDIManager> manager = std::make_shared<FakeMIDIManager>();
};

} // namespace qv::testing
