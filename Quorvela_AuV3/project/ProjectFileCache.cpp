#include "project/ChainPresetFiles.h"
#include "project/ProjectFileManager.h"
#include "project/SafeFileName.h"

#include "platform/Console.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// Renames without replacing: an entry of that name already present makes it fail with EEXIST.
bool renameNoReplace (const fs::path& from, const fs::path& to, int& error)
{
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    // A file system without the flag: a hard link also refuses an existing name.
    if (::link (from.c_str(), to.c_str()) != 0)
    {
        error = errno;
        return false;
    }
    ::unlink (from.c_str());
    return true;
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
    int renameError = 0;
    if (error || ! renameNoReplace (staging, to, renameError))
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
    if (! folder.path.has_value())
        return std::nullopt;

    auto file = *folder.path / std::string (name);
    std::error_code error;
    if (! fs::is_regular_file (file, error))
        return std::nullopt;
    return file;
}

void ProjectFileManager::moveIntoCache (std::string_view name, const fs::path& downloadedFile)
{
    const auto folder = urlForKind (FolderKind::cache);
    if (! isEntryName (name) || ! folder.path.has_value())
    {
        consoleLine ("ERROR CACHING");
        return;
    }

    const auto destination = *folder.path / std::string (name);
    int error = 0;
    const bool moved = renameNoReplace (downloadedFile, destination, error)
                       || (error == EXDEV && copyIntoPlace (downloadedFile, destination));
    consoleLine (moved ? "CACHED FILE " + ChainPresetFiles::fileURLString (destination) : std::string ("ERROR CACHING"));
}

} // namespace qv
