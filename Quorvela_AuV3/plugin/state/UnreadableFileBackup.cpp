#include "plugin/state/UnreadableFileBackup.h"

#include "platform/files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>

namespace qv {

namespace {

constexpr int maxAttempts = 1000;

std::string utcStamp (std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t (now);
    std::tm parts {};
    gmtime_r (&seconds, &parts);
    char text[32] {};
    std::strftime (text, sizeof (text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Renames without replacing an existing file: 0, or the errno of the failure (EEXIST when the
// name is taken).
int renameWithoutReplacing (const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    // A file system without the no-replace rename: check, then rename.
    std::error_code error;
    if (std::filesystem::exists (to, error))
        return EEXIST;
    return ::rename (from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::filesystem::path keepUnreadableFile (const std::filesystem::path& file, std::chrono::system_clock::time_point now)
{
    const auto base = file.filename().string() + ".unreadable-" + utcStamp (now);
    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        auto backup = file.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string (attempt));
        const int error = renameWithoutReplacing (file, backup);
        if (error == 0)
            return backup;
        if (error != EEXIST)
            throw FileError ("keep a backup of", file, error);
    }
    throw FileError ("keep a backup of", file, EEXIST);
}

} // namespace qv
