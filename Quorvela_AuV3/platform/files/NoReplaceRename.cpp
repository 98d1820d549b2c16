#include "platform/files/NoReplaceRename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

std::error_code renameWithoutReplacing (const fs::path& from, const fs::path& to)
{
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return { errno, std::generic_category() };

    std::error_code status;
    if (fs::is_regular_file (fs::symlink_status (from, status)))
    {
        // A hard link refuses an existing name just as the rename would.
        if (::link (from.c_str(), to.c_str()) != 0)
            return { errno, std::generic_category() };
        ::unlink (from.c_str());
        return {};
    }
    if (fs::exists (fs::symlink_status (to, status)))
        return std::make_error_code (std::errc::file_exists);
    if (::rename (from.c_str(), to.c_str()) != 0)
        return { errno, std::generic_category() };
    return {};
}

} // namespace qv
