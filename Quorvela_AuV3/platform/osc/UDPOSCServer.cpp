/*
 * Turns datagrams on a local UDP port into calls of one handler. UDPOSCServer forwards to a
 * Receiver, which keeps juce_osc out of the header. Its start binds a socket and lends it to the
 * juce receiver, whose thread then delivers messages and bundles; decode turns each message into
 * plain types before the handler sees it. A non-null socket marks a running server, so repeated
 * calls of start or stop do nothing.
 */
#include "platform/osc/UDPOSCServer.h"

#include <juce_osc/juce_osc.h>

#include <sys/socket.h>

namespace qv {

namespace {

OSCIncomingMessage decode (const juce::OSCMessage& message)
{
    OSCIncomingMessage decoded;
    decoded.address = message.getAddressPattern().toString().toStdString();
    for (const auto& argument : message)
    {
        if (argument.isInt32())
            decoded.arguments.push_back ({ argument.getInt32() });
        else if (argument.isFloat32())
            decoded.arguments.push_back ({ argument.getFloat32() });
        else
            decoded.arguments.push_back ({ OSCArgumentValue::Other {} });
    }
    return decoded;
}

} // namespace

class UDPOSCServer::Receiver final : private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    Receiver (int portToUse, std::string addressToUse) : port (portToUse), address (std::move (addressToUse)) {}

    ~Receiver() override { stop(); }

    void setHandler (Handler newHandler) { handler = std::move (newHandler); }

    Result<void, std::string> start()
    {
        if (socket != nullptr)
            return {};
        auto newSocket = std::make_unique<juce::DatagramSocket> (false);
        // One listener per port: a second server must fail, not share the datagrams. JUCE makes
        // every datagram socket reusable; this one is not.
        newSocket->setEnablePortReuse (false);
        const int off = 0;
        ::setsockopt (newSocket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
        // The socket is still local here, so a failed bind leaves the server stopped and start can
        // be tried again.
        if (! newSocket->bindToPort (port, juce::String (address)))
            return failure ("Could not bind the OSC input to " + address + ":" + std::to_string (port));
        socket = std::move (newSocket);
        receiver.addListener (this);
        // Malformed packets are dropped without a word.
        receiver.registerFormatErrorHandler ([] (const char*, int) {});
        // The listener is added before the receive thread starts, so the first datagram already
        // finds it. A failure undoes both steps.
        if (! receiver.connectToSocket (*socket))
        {
            receiver.removeListener (this);
            socket.reset();
            return failure ("Could not start the OSC input on " + address + ":" + std::to_string (port));
        }
        return {};
    }

    void stop()
    {
        if (socket == nullptr)
            return;
        // The receiver only borrows the socket, so it must let go before the socket is destroyed.
        receiver.disconnect();
        receiver.removeListener (this);
        socket->shutdown();
        socket.reset();
    }

    // Asks the socket, because the port field stays 0 when any free port was requested.
    int boundPort() const { return socket != nullptr ? socket->getBoundPort() : -1; }

private:
    void oscMessageReceived (const juce::OSCMessage& message) override
    {
        if (handler)
            handler (decode (message));
    }

    void oscBundleReceived (const juce::OSCBundle& bundle) override
    {
        // Walks depth first: A, a nested bundle of B and C, then D reach the handler as A, B, C,
        // D.
        for (const auto& element : bundle)
        {
            if (element.isMessage())
                oscMessageReceived (element.getMessage());
            else if (element.isBundle())
                oscBundleReceived (element.getBundle());
        }
    }

    int port;
    std::string address;
    // Read on the receive thread without a lock, so it must not change while the server runs.
    Handler handler;
    std::unique_ptr<juce::DatagramSocket> socket;
    juce::OSCReceiver receiver { "OSC input" };
};

UDPOSCServer::UDPOSCServer (int port, std::string listenAddress)
    : receiver (std::make_unique<Receiver> (port, std::move (listenAddress)))
{
}

UDPOSCServer::~UDPOSCServer() = default;

void UDPOSCServer::setHandler (Handler handler)
{
    receiver->setHandler (std::move (handler));
}

Result<void, std::string> UDPOSCServer::start()
{
    return receiver->start();
}

void UDPOSCServer::stop()
{
    receiver->stop();
}

int UDPOSCServer::boundPort() const
{
    return receiver->boundPort();
}

} // namespace qv
