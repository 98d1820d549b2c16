// Saves of a running plug-in instance killed at each step of the package write: the next
// instance finds the old project or the new one at the path, never nothing.
#include "plugin/instance/PluginInstance.h"
#include "project/Chain.h"
#include "project/FilePanel.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/RecentDocuments.h"
#include "project/Track.h"

#include "support/RenderQueue.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A panel nobody answers: these saves and opens name their paths.
struct SilentPanel final : FilePanel
{
    void presentOpen (const FilePanelOptions&, Completion) override {}
    void presentSave (const FilePanelOptions&, Completion) override {}
};

// One plug-in instance as a host makes it, with no host model yet.
struct Instance
{
    ~Instance()
    {
        instance.reset();
        test::settle();
    }

    SilentPanel panel;
    PluginInstance::HostModel host;
    std::unique_ptr<PluginInstance> instance = std::make_unique<PluginInstance> (panel, host);
};

// Saves a new project with one track of the name through an instance's file manager.
void saveProject (const fs::path& package, const std::string& trackName)
{
    Instance saving;
    auto& files = saving.instance->fileManager();
    files.newProject();
    auto track = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    track->setName (trackName);
    files.project().get()->setTracks ({ track });
    ASSERT_TRUE (files.saveProject (package).has_value());
}

// The track names of the project a fresh instance opens at the path, or why it did not open.
Names openedNames (PluginInstance& instance, const fs::path& package)
{
    const auto opened = instance.openPackage (package);
    if (! opened)
        return { "<" + opened.error().message + ">" };
    test::settle();
    Names names;
    for (const auto& track : instance.project()->tracks().get())
        names.push_back (track->name().get());
    return names;
}

// The child's wait status: it saves the package over itself and kills itself at the step.
int saveInChildStoppedAt (const fs::path& package, PackageWriteStep step, SwapMethod method)
{
    std::vector<std::string> arguments { test::buildPath (QV_PACKAGE_WRITES_CHILD).string(), package.string(),
                                         std::to_string (static_cast<int> (step)),
                                         method == SwapMethod::moveAside ? "move-aside" : "exchange" };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    pid_t child = 0;
    if (posix_spawn (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    return ::waitpid (child, &status, 0) == child ? status : -1;
}

// Hidden items beside the package that a write made: temporaries and the old package aside.
int straysBeside (const fs::path& package)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator (package.parent_path()))
        count += entry.path().filename().string().starts_with ("." + package.filename().string() + ".") ? 1 : 0;
    return count;
}

TEST (PackageWrites, ASaveKilledAtAnyStepLeavesTheOldOrTheNewProject)
{
    struct Row
    {
        SwapMethod method;
        PackageWriteStep step;
        bool reached;    // the write passes the step (one-step swaps never move the old one aside)
        bool pathEmpty;  // what the kill leaves at the path before anything recovers it
        Names expected;  // what the next instance opens
    };
    const Row rows[] = {
        { SwapMethod::exchangeWhenSupported, PackageWriteStep::newPackageWritten, true, false, { "Old" } },
        { SwapMethod::exchangeWhenSupported, PackageWriteStep::oldPackageMovedAside, false, false, { "New" } },
        { SwapMethod::exchangeWhenSupported, PackageWriteStep::newPackageInPlace, true, false, { "New" } },
        { SwapMethod::moveAside, PackageWriteStep::newPackageWritten, true, false, { "Old" } },
        { SwapMethod::moveAside, PackageWriteStep::oldPackageMovedAside, true, true, { "Old" } },
        { SwapMethod::moveAside, PackageWriteStep::newPackageInPlace, true, false, { "New" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("step " + std::to_string (static_cast<int> (row.step))
                      + (row.method == SwapMethod::moveAside ? ", moving aside" : ", swapping"));
        testing::TemporaryHome home;
        const auto package = home / "Set.qvl";
        saveProject (package, "Old");

        const auto status = saveInChildStoppedAt (package, row.step, row.method);
        if (row.reached)
            ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << status;
        else
            ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
        ASSERT_EQ (fs::exists (package), ! row.pathEmpty);

        // The package saved lately is whole again as soon as the next instance is made.
        Instance next;
        EXPECT_TRUE (fs::is_regular_file (package / "project"));
        EXPECT_EQ (openedNames (*next.instance, package), row.expected);
        EXPECT_EQ (straysBeside (package), 0) << "what the killed save left beside it is cleared";
    }
}

TEST (PackageWrites, APackageLeftAsideIsPutBackWhenItIsOpened)
{
    testing::TemporaryHome home;
    const auto package = home / "elsewhere" / "Set.qvl";
    saveProject (package, "Old");
    const auto status = saveInChildStoppedAt (package, PackageWriteStep::oldPackageMovedAside, SwapMethod::moveAside);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << status;
    ASSERT_FALSE (fs::exists (package));

    // Nothing at start-up knows this folder: the open itself puts the package back.
    fs::remove (RecentDocuments::file());
    Instance next;
    EXPECT_FALSE (fs::exists (package));
    EXPECT_EQ (openedNames (*next.instance, package), Names { "Old" });
    EXPECT_EQ (straysBeside (package), 0);
}

} // namespace
} // namespace qv
