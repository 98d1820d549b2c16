#include "platform/files/UnreadableBackup.h"

#include "platform/files/FileError.h"
#include "platform/files/NoReplaceRename.h"

#include <ctime>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up.
constexpr int maxAttempts = 1000;

std::string utcStamp (std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t (now);
    std::tm parts {};
    gmtime_r (&seconds, &parts);
    char text[32] {};
    const auto length = std::strftime (text, sizeof (text), "%Y-%m-%d %H-%M-%S UTC", &parts);
    return std::string (text, length);
}

} // namespace

std::string unreadableBackupName (const fs::path& item, std::chrono::system_clock::time_point now, int attempt)
{
    auto name = item.stem().string() + " (unreadable " + utcStamp (now) + ")";
    if (attempt > 0)
        name += "-" + std::to_string (attempt);
    return name + item.extension().string();
}

fs::path keepUnreadableFile (const fs::path& item, std::chrono::system_clock::time_point now)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        auto backup = item.parent_path() / unreadableBackupName (item, now, attempt);
        const auto error = renameWithoutReplacing (item, backup);
        if (! error)
            return backup;
        if (error != std::errc::file_exists)
            throw FileError ("keep a backup of", item, error.value());
    }
    throw FileError ("keep a backup of", item, EEXIST);
}

Result<fs::path, std::string> keepUnreadableCopy (const fs::path& item, std::chrono::system_clock::time_point now)
{
    std::error_code status;
    if (! fs::exists (fs::symlink_status (item, status)))
        return failure ("\"" + item.string() + "\" does not exist.");

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        const auto copy = item.parent_path() / unreadableBackupName (item, now, attempt);
        if (fs::exists (fs::symlink_status (copy, status)))
            continue;
        fs::copy (item, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, status);
        if (! status)
            return copy;
        fs::remove_all (copy, status);
        return failure ("Could not copy \"" + item.string() + "\" to \"" + copy.string() + "\": " + status.message());
    }
    return failure ("Could not find a free name beside \"" + item.string() + "\".");
}

} // namespace qv
