#include "platform/files/FileWriting.h"

#include "platform/files/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace qv {

FileDescriptor& FileDescriptor::operator= (FileDescriptor&& other) noexcept
{
    if (this != &other)
    {
        close();
        fd = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept
{
    const int owned = fd;
    fd = -1;
    return owned;
}

int FileDescriptor::close() noexcept
{
    if (fd < 0)
        return 0;
    const int result = ::close (fd);
    fd = -1;
    return result;
}

std::string randomNameSuffix()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 generator (std::random_device {}());
    std::uniform_int_distribution<int> pick (0, sizeof (digits) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += digits[pick (generator)];
    return suffix;
}

void writeNewFile (const std::filesystem::path& path, std::string_view contents)
{
    FileDescriptor file (::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (! file.valid())
        throw FileError ("create", path, errno);
    try
    {
        while (! contents.empty())
        {
            const auto written = ::write (file.get(), contents.data(), contents.size());
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                throw FileError ("write", path, errno);
            }
            contents.remove_prefix (static_cast<std::size_t> (written));
        }
        if (::fsync (file.get()) != 0)
            throw FileError ("flush", path, errno);
        if (file.close() != 0)
            throw FileError ("write", path, errno);
    }
    catch (...)
    {
        ::unlink (path.c_str());
        throw;
    }
}

void syncFolder (const std::filesystem::path& folder)
{
    FileDescriptor entries (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! entries.valid())
        throw FileError ("open", folder, errno);
    if (::fsync (entries.get()) != 0 && errno != EINVAL && errno != EROFS)
        throw FileError ("flush", folder, errno);
}

} // namespace qv
