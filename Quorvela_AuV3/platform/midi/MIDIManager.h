#pragma once

#include "platform/midi/MIDIEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The program's MIDI client: the system's endpoint lists, tagged input and output connections,
// events in and out. The JUCE one speaks to ALSA; tests put their own in its place. Endpoint
// lists and connections are managed on the main thread; a connection's events arrive on the
// library's receive thread, and the set-up handler may run on any thread.
class MIDIManager
{
public:
    // A batch of events received together, in order, on the receive thread.
    using EventHandler = std::function<void (std::vector<MIDIEvent> events)>;
    // The system's MIDI set-up changed (an endpoint came, went or changed).
    using SetupHandler = std::function<void()>;
    using Factory = std::function<std::shared_ptr<MIDIManager> (std::string_view clientName)>;

    virtual ~MIDIManager() = default;

    // Opens the client; false when the system has no MIDI service.
    virtual bool start() = 0;
    virtual void setSetupHandler (SetupHandler handler) = 0;

    virtual std::vector<MIDIEndpoint> sources() const = 0;
    virtual std::vector<MIDIEndpoint> destinations() const = 0;

    // Closes every connection the client made.
    virtual void removeAllConnections() = 0;
    // Each returns false when the endpoint cannot be opened.
    virtual bool addInputConnection (const MIDIEndpoint& source, const std::string& tag, EventHandler handler) = 0;
    virtual bool addOutputConnection (const MIDIEndpoint& destination, const std::string& tag) = 0;
    virtual bool hasOutputConnection (const std::string& tag) const = 0;
    // Sends through the output connection of the tag; false when there is none or it fails.
    virtual bool send (const std::string& tag, const MIDIEvent& event) = 0;

    // The process's client maker: the JUCE one unless a test installs another (an empty
    // function brings the JUCE one back).
    static std::shared_ptr<MIDIManager> makeSystemManager (std::string_view clientName);
    static void setSystemFactory (Factory factory);
};

} // namespace qv
