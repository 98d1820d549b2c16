/*
 * Gives an update attempt a private directory and marks it as in use with a flock held through an
 * open descriptor. Creation first sweeps abandoned directories, then makes a new one and locks it;
 * the sweep tries the same lock to tell a live attempt from a dead one. The kernel drops a flock
 * once its last descriptor closes, so a crashed process leaves its directory free to be swept.
 * Moves hand over path and descriptor together, which leaves one owner to remove the directory.
 */
#include "online/UpdateAttemptFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace qv {

namespace {

// A folder without a lock file is another attempt's only in the instant between its making and
// its lock; one older than this is left over.
constexpr std::chrono::minutes unlockedGrace { 1 };

// Reads errno, so call it straight after the failing call, before another one can overwrite it.
[[noreturn]] void fail (const char* what, const std::filesystem::path& path)
{
    throw std::filesystem::filesystem_error (what, path, std::error_code (errno, std::generic_category()));
}

int openLock (const std::filesystem::path& folder, int flags)
{
    // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise hold
    // the lock on after this process ends. O_NOFOLLOW refuses a symbolic link as the lock file.
    return ::open ((folder / UpdateAttemptFolder::lockName).c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Whether nothing holds the attempt folder any more: its lock can be taken, or it never got one
// and is older than the grace.
bool isLeftOver (const std::filesystem::path& folder)
{
    const int lock = openLock (folder, 0);
    if (lock < 0)
    {
        std::error_code error;
        const auto written = std::filesystem::last_write_time (folder, error);
        // An unlocked folder last written 30 seconds ago stays and one of two minutes goes; if its
        // time can't be read, it stays.
        return ! error && std::filesystem::file_time_type::clock::now() - written > unlockedGrace;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking. Each open has its own flock, so
    // this also detects an attempt of the same process.
    const bool free = ::flock (lock, LOCK_EX | LOCK_NB) == 0;
    ::close (lock);
    return free;
}

void removeLeftOvers (const std::filesystem::path& updatesFolder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (updatesFolder, error))
    {
        const auto name = entry.path().filename().string();
        // is_directory follows links, so links need their own test to be skipped.
        if (! name.starts_with (UpdateAttemptFolder::namePrefix) || ! entry.is_directory (error) || entry.is_symlink (error))
            continue;
        if (isLeftOver (entry.path()))
            std::filesystem::remove_all (entry.path(), error);
    }
}

} // namespace

UpdateAttemptFolder UpdateAttemptFolder::create (const std::filesystem::path& updatesFolder)
{
    std::filesystem::create_directories (updatesFolder);
    removeLeftOvers (updatesFolder);

    auto pattern = (updatesFolder / (std::string (namePrefix) + "XXXXXX")).string();
    if (::mkdtemp (pattern.data()) == nullptr)
        fail ("cannot make the update's folder", updatesFolder);
    const std::filesystem::path made (pattern);
    const int lock = openLock (made, O_CREAT | O_EXCL);
    if (lock < 0 || ::flock (lock, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first, because close and remove_all may change errno.
        const auto error = std::error_code (errno, std::generic_category());
        if (lock >= 0)
            ::close (lock);
        std::error_code ignored;
        std::filesystem::remove_all (made, ignored);
        throw std::filesystem::filesystem_error ("cannot lock the update's folder", made, error);
    }
    return UpdateAttemptFolder (made, lock);
}

UpdateAttemptFolder::UpdateAttemptFolder (std::filesystem::path made, int lock) noexcept
    : folder (std::move (made)), lockDescriptor (lock)
{
}

UpdateAttemptFolder::UpdateAttemptFolder (UpdateAttemptFolder&& other) noexcept
    : folder (std::move (other.folder)), lockDescriptor (other.lockDescriptor)
{
    // A moved-from path has an unspecified value; clearing it keeps the source's destructor from
    // removing the folder that now belongs here.
    other.folder.clear();
    other.lockDescriptor = -1;
}

UpdateAttemptFolder& UpdateAttemptFolder::operator= (UpdateAttemptFolder&& other) noexcept
{
    if (this != &other)
    {
        release();
        folder = std::move (other.folder);
        lockDescriptor = other.lockDescriptor;
        other.folder.clear();
        other.lockDescriptor = -1;
    }
    return *this;
}

UpdateAttemptFolder::~UpdateAttemptFolder()
{
    release();
}

void UpdateAttemptFolder::release() noexcept
{
    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
        folder.clear();
    }
    // Unlocked only once the folder is gone, so no other attempt removes it under us.
    if (lockDescriptor >= 0)
    {
        ::close (lockDescriptor);
        lockDescriptor = -1;
    }
}

} // namespace qv
