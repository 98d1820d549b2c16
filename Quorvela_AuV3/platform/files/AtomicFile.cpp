#include "platform/files/AtomicFile.h"

#include "platform/files/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Closes the descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor (int descriptor) : fd (descriptor) {}
    ~FileDescriptor() { close(); }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    int get() const noexcept { return fd; }
    bool valid() const noexcept { return fd >= 0; }

    // Closes now and reports the result; close can report a failed delayed write.
    int close()
    {
        if (fd < 0)
            return 0;
        const int result = ::close (fd);
        fd = -1;
        return result;
    }

private:
    int fd;
};

// Removes the temporary file unless the write succeeded.
class TemporaryFile
{
public:
    explicit TemporaryFile (std::filesystem::path file) : path (std::move (file)) {}
    ~TemporaryFile()
    {
        if (! kept)
            ::unlink (path.c_str());
    }
    TemporaryFile (const TemporaryFile&) = delete;
    TemporaryFile& operator= (const TemporaryFile&) = delete;

    void keep() noexcept { kept = true; }

    const std::filesystem::path path;

private:
    bool kept = false;
};

std::string randomSuffix()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 generator (std::random_device {}());
    std::uniform_int_distribution<int> pick (0, sizeof (digits) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += digits[pick (generator)];
    return suffix;
}

void writeAll (int fd, std::string_view contents, const std::filesystem::path& path)
{
    while (! contents.empty())
    {
        const auto written = ::write (fd, contents.data(), contents.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            throw FileError ("write", path, errno);
        }
        contents.remove_prefix (static_cast<std::size_t> (written));
    }
}

// Flushes the folder entry of the rename, so the new name itself survives a crash.
void syncFolder (const std::filesystem::path& folder)
{
    FileDescriptor dir (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync (dir.get());
}

} // namespace

void writeFileAtomically (const std::filesystem::path& path, std::string_view contents)
{
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path (".");
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    if (error)
        throw FileError ("create the folder", folder, error.value());

    // A hidden sibling in the same folder, so the rename stays on one file system. O_EXCL with
    // a fresh name each try: never write through a file someone else placed there.
    int descriptor = -1;
    std::filesystem::path temporaryPath;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        temporaryPath = folder / ("." + path.filename().string() + "." + randomSuffix() + ".tmp");
        descriptor = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            throw FileError ("create a temporary file for", path, errno);
    }
    if (descriptor < 0)
        throw FileError ("create a temporary file for", path, EEXIST);

    FileDescriptor file (descriptor);
    TemporaryFile temporary (temporaryPath);

    writeAll (file.get(), contents, path);
    if (::fsync (file.get()) != 0)
        throw FileError ("flush", path, errno);
    if (file.close() != 0)
        throw FileError ("write", path, errno);
    if (::rename (temporary.path.c_str(), path.c_str()) != 0)
        throw FileError ("replace", path, errno);
    temporary.keep();

    syncFolder (folder);
}

std::string readWholeFile (const std::filesystem::path& path)
{
    FileDescriptor file (::open (path.c_str(), O_RDONLY | O_CLOEXEC));
    if (! file.valid())
        throw FileError ("open", path, errno);

    std::string contents;
    char buffer[65536];
    for (;;)
    {
        const auto count = ::read (file.get(), buffer, sizeof (buffer));
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            throw FileError ("read", path, errno);
        }
        if (count == 0)
            return contents;
        contents.append (buffer, static_cast<std::size_t> (count));
    }
}

} // namespace qv
