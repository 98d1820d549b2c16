#pragma once

#include "platform/osc/UDPOSCServer.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class EchoChannels;

// The OSC echo input: receives the values the companion sender ("Quorvela Echo") sends as
// "/quorvela/echo/value" with an int32 channel and a float32 value (",if") and stores them in the
// echo channel table that float values following the listener source read every frame. One per
// process, shared by every plug-in instance, listening on UDP port 8000 of 127.0.0.1 unless the
// "osc_listen_address" setting names another interface. It starts the first time something reads
// a channel. Messages arrive on the server's receive thread; the table is lock-free.
class QuorvelaOSCServer
{
public:
    static constexpr int defaultPort = 8000;
    static constexpr std::string_view valueAddress = "/quorvela/echo/value";

    // The process's server, made and started on first use.
    static QuorvelaOSCServer& shared();
    // Makes the shared server start (on a thread of its own) at the first read of a channel.
    static void startOnFirstRead();

    // A server that stores into the table; start makes it listen.
    QuorvelaOSCServer (EchoChannels& channels, int port = defaultPort, std::string listenAddress = "127.0.0.1");

    // Prints why it cannot listen; the channels then keep their values.
    bool start();
    int boundPort() const { return server.boundPort(); }

    // Stores the value of an accepted message; drops every other message.
    void handleMessage (const OSCIncomingMessage& message);

private:
    EchoChannels& table;
    UDPOSCServer server;
};

} // namespace qv
