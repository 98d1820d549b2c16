/*
 * Keeps a copy of a file or folder beside it, under a name that carries the local time, and leaves
 * the item itself in place; the caller gets the copy's path, or nothing when the item is missing
 * or the copy fails.
 */
#include "project/UnreadableBackup.h"

#include "project/ProjectFileManager.h"

#include <ctime>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string localTimeStamp()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[32];
    const auto length = std::strftime (text, sizeof (text), "%Y-%m-%d %H-%M-%S", &local);
    return std::string (text, length);
}

} // namespace

std::string unreadableCopyName (const fs::path& item, const std::string& timeStamp)
{
    // Only the last extension is split off, so the note for a.b.json goes between a.b and .json.
    return item.stem().string() + " (unreadable " + timeStamp + ")" + item.extension().string();
}

std::optional<fs::path> keepUnreadableCopy (const fs::path& item, std::string* error)
{
    std::error_code failure;
    // The link itself is examined, not what it points to, so a dangling link still counts as
    // existing and is copied as a link.
    if (! fs::exists (fs::symlink_status (item, failure)))
    {
        if (error != nullptr)
            *error = "\"" + item.string() + "\" does not exist.";
        return std::nullopt;
    }

    const auto copy = ProjectFileManager::uniqueFileURL (item.parent_path() / unreadableCopyName (item, localTimeStamp()));
    fs::copy (item, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failure);
    if (failure)
    {
        fs::remove_all (copy, failure);
        if (error != nullptr)
            *error = "Could not copy \"" + item.string() + "\" to \"" + copy.string() + "\": " + failure.message();
        return std::nullopt;
    }
    return copy;
}

} // namespace qv
