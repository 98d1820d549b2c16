// A plug-in instance that opens a package, gives it one track named "New" and saves it over
// itself, killing its own process with SIGKILL when the package write reaches the step named, as
// a crash at that moment would. Exits 0 when the save ended without reaching the step, 1 when it
// failed, 2 on bad arguments or a package that does not open.
//
//   qv_app_package_writes_child PACKAGE STEP exchange|move-aside
//
// STEP is the number of a PackageWriteStep. The home and XDG folders come from the environment.
#include "platform/dispatch/MainQueue.h"
#include "plugin/instance/PluginInstance.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// No panel shows: the save goes to the location the package was opened from.
struct NoPanel final : qv::FilePanel
{
    void presentOpen (const qv::FilePanelOptions&, Completion completion) override { completion (std::nullopt); }
    void presentSave (const qv::FilePanelOptions&, Completion completion) override { completion (std::nullopt); }
};

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::filesystem::path package = argv[1];
    const auto stop = static_cast<qv::PackageWriteStep> (std::atoi (argv[2]));
    const auto method = std::string (argv[3]) == "move-aside" ? qv::SwapMethod::moveAside : qv::SwapMethod::exchangeWhenSupported;

    NoPanel panel;
    qv::PluginInstance::HostModel host;
    qv::PluginInstance instance (panel, host);
    if (const auto opened = instance.openPackage (package); ! opened)
    {
        std::fprintf (stderr, "%s\n", opened.error().message.c_str());
        return 2;
    }
    qv::MainQueue::shared().pump();
    const auto project = instance.project();
    if (project == nullptr)
        return 2;

    auto track = qv::Track::make (qv::Track::ChainList { std::make_shared<qv::Chain>() }, false);
    track->setName ("New");
    project->setTracks ({ track });

    instance.fileManager().setPackageWriteHook ([stop] (qv::PackageWriteStep reached) {
        if (reached == stop)
            std::raise (SIGKILL);
    }, method);
    std::optional<bool> saved;
    instance.fileManager().save (false, [&saved] (const qv::ProjectFileManager::SaveResult& result) { saved = result.has_value(); });
    return saved.value_or (false) ? 0 : 1;
}
