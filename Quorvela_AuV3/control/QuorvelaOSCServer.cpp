#include "control/QuorvelaOSCServer.h"

#include "platform/Console.h"
#include "platform/NoDestructor.h"
#include "platform/settings/AppSettings.h"
#include "values/EchoChannels.h"

#include <thread>

namespace qv {

QuorvelaOSCServer::QuorvelaOSCServer (EchoChannels& channels, int port, std::string listenAddress)
    : table (channels), server (port, std::move (listenAddress))
{
    server.setHandler ([this] (const OSCIncomingMessage& message) { handleMessage (message); });
}

QuorvelaOSCServer& QuorvelaOSCServer::shared()
{
    // Lives as long as the process: the receive thread may run until the very end.
    static NoDestructor<QuorvelaOSCServer> instance ([]
    {
        const auto setting = AppSettings::current().oscListenAddress;
        return QuorvelaOSCServer (EchoChannels::shared(), defaultPort, setting.empty() ? "127.0.0.1" : setting);
    });
    [[maybe_unused]] static const bool started = instance.get().start();
    return instance.get();
}

void QuorvelaOSCServer::startOnFirstRead()
{
    // The read happens on the render thread, which must not wait for a socket.
    EchoChannels::shared().setFirstReadHook ([] { std::thread ([] { (void) shared(); }).detach(); });
}

bool QuorvelaOSCServer::start()
{
    const auto started = server.start();
    if (! started)
        consoleLine (started.error());
    return static_cast<bool> (started);
}

void QuorvelaOSCServer::handleMessage (const OSCIncomingMessage& message)
{
    if (message.arguments.size() != 2)
        return;
    const auto* channel = std::get_if<std::int32_t> (&message.arguments[0].value);
    if (channel == nullptr || message.address != valueAddress)
        return;
    const auto* value = std::get_if<float> (&message.arguments[1].value);
    if (value == nullptr)
        return;
    // The table keeps channels 0 to 16 and finite values only.
    table.setValue (*channel, *value);
}

} // namespace qv
