// A plug-in instance that signs in to the online service, or that only starts and renews the
// session it finds, for the test of where the token is kept. The home, the settings (the
// service's address) and the session bus come from the environment.
//
//   qv_app_secret_service_child sign-in EMAIL PASSWORD   exits 0 once signed in, 1 when not
//   qv_app_secret_service_child start                    exits 0 when the started instance holds
//                                                        a session with a token, 3 when none
// Anything else exits 2. The token is never printed.
#include "online/APIState.h"
#include "online/AuthAPI.h"
#include "platform/dispatch/MainQueue.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/FilePanel.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;

struct NoPanel final : qv::FilePanel
{
    void presentOpen (const qv::FilePanelOptions&, Completion completion) override { completion (std::nullopt); }
    void presentSave (const qv::FilePanelOptions&, Completion completion) override { completion (std::nullopt); }
};

bool holdsToken (const qv::AuthAPI& account)
{
    const auto& session = account.auth().get();
    return session.has_value() && ! session->token.empty();
}

} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (! (mode == "sign-in" && argc == 4) && ! (mode == "start" && argc == 2))
        return 2;

    NoPanel panel;
    qv::PluginInstance::HostModel host;
    qv::PluginInstance instance (panel, host);
    auto& queue = qv::MainQueue::shared();
    const auto account = instance.globalState()->authAPI();
    // The start-up renewal ends first, whatever it gives.
    queue.pumpUntil ([&] { return ! account->state()->isLoading.get(); }, 20s);

    if (mode == "start")
    {
        std::fprintf (stderr, "session %s\n", holdsToken (*account) ? "held" : "absent");
        return holdsToken (*account) ? 0 : 3;
    }

    bool answered = false;
    account->login (argv[2], argv[3], [&] { answered = true; });
    queue.pumpUntil ([&] { return answered; }, 20s);
    if (! holdsToken (*account) || ! instance.globalState()->save())
        return 1;
    queue.pump();
    std::fprintf (stderr, "signed in\n");
    return 0;
}
