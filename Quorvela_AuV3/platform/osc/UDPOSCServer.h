#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qv {

// One decoded OSC argument: a 32-bit integer, a 32-bit float, or any other type (kept only as
// "not one of these").
struct OSCArgumentValue
{
    struct Other
    {
        bool operator== (const Other&) const = default;
    };
    std::variant<std::int32_t, float, Other> value;
};

// A received OSC message: its address text and arguments, in order.
struct OSCIncomingMessage
{
    std::string address;
    std::vector<OSCArgumentValue> arguments;
};

// A UDP server of OSC 1.0 messages over juce_osc: every message, inside a bundle or not, reaches
// the handler at once (bundle time tags are ignored) on the server's receive thread. It listens
// on one local address, 127.0.0.1 unless told otherwise. Malformed packets are dropped. Made and
// stopped on one thread; the handler is set before start.
class UDPOSCServer
{
public:
    using Handler = std::function<void (const OSCIncomingMessage& message)>;

    // Port 0 takes any free port (see boundPort).
    UDPOSCServer (int port, std::string listenAddress = "127.0.0.1");
    ~UDPOSCServer();

    UDPOSCServer (const UDPOSCServer&) = delete;
    UDPOSCServer& operator= (const UDPOSCServer&) = delete;

    void setHandler (Handler handler);
    // Binds the port and starts receiving; the error says why it cannot.
    Result<void, std::string> start();
    void stop();

    // The port bound by start, or -1.
    int boundPort() const;

private:
    class Receiver;
    std::unique_ptr<Receiver> receiver;
};

} // namespace qv
