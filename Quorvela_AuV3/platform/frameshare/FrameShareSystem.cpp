/*
 * Wraps the POSIX calls that open, lock, measure and map segment files, and turns their failures
 * into FrameShareError with the system's reason. tryLockExclusively() instead returns false and
 * leaves errno for its caller.
 */
#include "platform/frameshare/FrameShareSystem.h"

#include "platform/frameshare/FrameShareError.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::frameshare {

// Emptying the source leaves one owner, so the range is unmapped once.
Mapping::Mapping (Mapping&& other) noexcept
    : address (std::exchange (other.address, nullptr)), length (std::exchange (other.length, 0))
{
}

Mapping& Mapping::operator= (Mapping&& other) noexcept
{
    // Without this test, a self-move would unmap the range and then keep nothing.
    if (this != &other)
    {
        if (address != nullptr)
            ::munmap (address, length);
        address = std::exchange (other.address, nullptr);
        length = std::exchange (other.length, 0);
    }
    return *this;
}

Mapping::~Mapping()
{
    if (address != nullptr)
        ::munmap (address, length);
}

Mapping Mapping::map (int fd, std::size_t length, bool writable)
{
    const int protection = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    // MAP_SHARED lets other processes see the server's writes. The mapping outlives the
    // descriptor, and a length of 0 is refused by the system.
    void* address = ::mmap (nullptr, length, protection, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
        throw FrameShareError (systemFailure ("Cannot map frame segment", {}, errno));
    Mapping mapping;
    mapping.address = static_cast<std::byte*> (address);
    mapping.length = length;
    return mapping;
}

std::string systemFailure (const std::string& what, const std::filesystem::path& path, int errorNumber)
{
    std::string message = what;
    if (! path.empty())
        message += " " + path.string();
    return message + ": " + std::strerror (errorNumber);
}

FileDescriptor openFile (const std::filesystem::path& path, int flags, int mode)
{
    // A flock belongs to the open file, so a descriptor inherited through exec could hold a
    // server's lock after the server ended; O_CLOEXEC prevents that.
    const int fd = ::open (path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0)
        throw FrameShareError (systemFailure ("Cannot open", path, errno));
    return FileDescriptor (fd);
}

bool tryLockExclusively (int fd)
{
    // A signal can interrupt the call, which is then repeated. False covers every other failure,
    // not only a lock held elsewhere.
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void lockExclusively (int fd, const std::filesystem::path& path)
{
    while (::flock (fd, LOCK_EX) != 0)
        if (errno != EINTR)
            throw FrameShareError (systemFailure ("Cannot lock", path, errno));
}

std::size_t fileSize (int fd, const std::filesystem::path& path)
{
    struct stat status {};
    if (::fstat (fd, &status) != 0)
        throw FrameShareError (systemFailure ("Cannot read the size of", path, errno));
    return static_cast<std::size_t> (status.st_size);
}

} // namespace qv::frameshare
