#include "project/ProjectFileManager.h"
#include "project/SafeFileName.h"

#include "platform/Console.h"
#include "platform/files/FileURL.h"
#include "platform/files/NoReplaceRename.h"

#include <cstdio>
#include <system_error>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

// A cache entry's name: one safe path component. Hidden names are refused too, since downloads
// in progress lie in the cache folder under hidden temporary names.
bool isEntryName (std::string_view name)
{
    return ! name.empty() && name.front() != '.' && safeFileName (name, {}) == name;
}

// A download from another file system: copied to a hidden sibling first, then renamed into place.
bool copyIntoPlace (const fs::path& from, const fs::path& to)
{
    auto pattern = (to.parent_path() / ".incoming-XXXXXX").string();
    const int descriptor = ::mkstemp (pattern.data());
    if (descriptor < 0)
        return false;
    ::close (descriptor);
    const fs::path staging (pattern);

    std::error_code error;
    fs::copy_file (from, staging, fs::copy_options::overwrite_existing, error);
    if (error || renameWithoutReplacing (staging, to))
    {
        fs::remove (staging, error);
        return false;
    }
    fs::remove (from, error);
    return true;
}

} // namespace

std::optional<fs::path> ProjectFileManager::cachedFileURL (std::string_view name)
{
    if (! isEntryName (name))
        return std::nullopt;
    const auto folder = urlForKind (FolderKind::cache);
    if (! folder.has_value())
        return std::nullopt;

    auto file = *folder / std::string (name);
    std::error_code error;
    if (! fs::is_regular_file (file, error))
        return std::nullopt;
    return file;
}

void ProjectFileManager::moveIntoCache (std::string_view name, const fs::path& downloadedFile)
{
    const auto folder = urlForKind (FolderKind::cache);
    if (! isEntryName (name) || ! folder.has_value())
    {
        consoleLine ("ERROR CACHING");
        return;
    }

    const auto destination = *folder / std::string (name);
    const auto error = renameWithoutReplacing (downloadedFile, destination);
    const bool moved = ! error || (error == std::errc::cross_device_link && copyIntoPlace (downloadedFile, destination));
    consoleLine (moved ? "CACHED FILE " + fileURL (destination) : std::string ("ERROR CACHING"));
}

} // namespace qv
