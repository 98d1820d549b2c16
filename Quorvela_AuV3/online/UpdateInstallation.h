#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qv {

// A new empty folder beside the path, hidden and named after it and the purpose
// (".<name>.<purpose>-XXXXXX"). Throws std::filesystem::filesystem_error.
std::filesystem::path makeFolderBeside (const std::filesystem::path& path, const std::string& purpose);

// Moves a folder to a path that is free or an empty folder: a rename, or, across file systems,
// a copy beside the destination that is then renamed into place. Throws std::filesystem_error.
void moveFolderIntoPlace (const std::filesystem::path& from, const std::filesystem::path& to);

// What the standalone app lends its update manager: the folder it is installed in, the
// program in it and how the app ends. Only the standalone app has one; a plug-in never replaces
// or ends its host. A plain value; main thread.
struct UpdateInstallation
{
    // The folder the running executable lives in, replaced as a whole by an update.
    std::filesystem::path installFolder;
    // The executable's file name inside that folder.
    std::string executableName;
    // A build run from its build tree: an update is downloaded but nothing is replaced, and the
    // restart is offered at once.
    bool developmentBuild = false;
    // Asks the app to quit through its own quit path. Required.
    std::function<void()> quit;
    // Starts the installed executable once this process has had time to end; throws on failure.
    std::function<void (const std::filesystem::path& executable)> launch;
    // How the install folder is moved aside and the new one moved in (tests make one step fail).
    std::function<void (const std::filesystem::path& from, const std::filesystem::path& to)> moveFolder = moveFolderIntoPlace;
    // Accepts plain http to 127.0.0.1 besides https, for tests' local servers. Never set by the app.
    bool allowLoopbackHttp = false;

    // The running executable (/proc/self/exe), its folder, whether that lies in a CMake build tree
    // (a folder above it holds CMakeCache.txt), and the relaunch 0.6 s after the quit begins.
    static UpdateInstallation runningExecutable (std::function<void()> quitApp);
};

} // namespace qv
