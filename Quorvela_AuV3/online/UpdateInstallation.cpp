/*
 * Describes the running program's installation and supplies the folder moves an update uses. A
 * move tries a plain rename and, between file systems, goes through a staging folder in the
 * destination's parent, so the closing rename stays on one file system. The installation is read
 * from /proc/self/exe, which ties this code to Linux.
 */
#include "online/UpdateInstallation.h"

#include "platform/process/DelayedLaunch.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace qv {

namespace {

// The relaunch waits this long, so that the old app has let go of its devices and names.
constexpr std::chrono::milliseconds relaunchDelay { 600 };

bool insideBuildTree (const std::filesystem::path& folder)
{
    std::error_code ignored;
    for (auto above = folder; ! above.empty(); above = above.parent_path())
    {
        if (std::filesystem::exists (above / "CMakeCache.txt", ignored))
            return true;
        // The parent of the root is the root itself, so without this stop an absolute path would
        // loop forever.
        if (above == above.root_path())
            break;
    }
    return false;
}

} // namespace

std::filesystem::path makeFolderBeside (const std::filesystem::path& path, const std::string& purpose)
{
    // For /opt/app and "incoming" the pattern is /opt/.app.incoming-XXXXXX; mkdtemp replaces the
    // six X in place.
    auto pattern = (path.parent_path() / ("." + path.filename().string() + "." + purpose + "-XXXXXX")).string();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::filesystem::filesystem_error ("cannot make a folder beside it", path, std::error_code (errno, std::generic_category()));
    return pattern;
}

void moveFolderIntoPlace (const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename (from, to, error);
    if (! error)
        return;
    // Only a move between file systems goes on to the copy; other errors, such as a destination
    // that isn't empty, are thrown.
    if (error != std::errc::cross_device_link)
        throw std::filesystem::filesystem_error ("cannot move the folder", from, to, error);

    // Across file systems: a copy beside the destination first, so that the last step is still
    // one rename and the destination never holds half a folder.
    const auto staging = makeFolderBeside (to, "incoming");
    try
    {
        const auto copy = staging / to.filename();
        std::filesystem::copy (from, copy, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        std::filesystem::rename (copy, to);
    }
    catch (...)
    {
        // Drops the partial copy; the source hasn't been touched yet.
        std::filesystem::remove_all (staging, error);
        throw;
    }
    std::filesystem::remove_all (staging, error);
    // The source goes last, and errors are ignored because the destination is already complete.
    std::filesystem::remove_all (from, error);
}

UpdateInstallation UpdateInstallation::runningExecutable (std::function<void()> quitApp)
{
    UpdateInstallation installation;
    // The link follows the running file when its folder is renamed, so read it before an update
    // moves the folder aside.
    const auto executable = std::filesystem::read_symlink ("/proc/self/exe");
    installation.installFolder = executable.parent_path();
    installation.executableName = executable.filename().string();
    installation.developmentBuild = insideBuildTree (installation.installFolder);
    installation.quit = std::move (quitApp);
    installation.launch = [] (const std::filesystem::path& program) { launchAfterDelay (program, relaunchDelay); };
    return installation;
}

} // namespace qv
