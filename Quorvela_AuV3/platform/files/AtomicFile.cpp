/*
 * Replaces a file by writing a complete temporary one and renaming it over the target, so a reader
 * opening the path finds the old contents or the new, not a mixture. Reading collects a whole file
 * into one string. Failed system calls surface as FileError with their errno value, except that an
 * interrupted read is retried and a failed folder flush after the rename is ignored.
 */
#include "platform/files/AtomicFile.h"

#include "platform/files/FileError.h"
#include "platform/files/FileWriting.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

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

} // namespace

void writeFileAtomically (const std::filesystem::path& path, std::string_view contents)
{
    // A bare name such as a.json has no parent path, so the current directory stands in.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path (".");
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    if (error)
        throw FileError ("create the folder", folder, error.value());

    // A hidden sibling in the same folder, so the rename stays on one file system, with a fresh
    // name each try.
    std::filesystem::path temporaryPath;
    // Only a name already taken (EEXIST) draws another suffix; attempts count from 0 to 15, so the
    // sixteenth collision gives up.
    for (int attempt = 0;; ++attempt)
    {
        temporaryPath = folder / ("." + path.filename().string() + "." + randomNameSuffix() + ".tmp");
        try
        {
            writeNewFile (temporaryPath, contents);
            break;
        }
        catch (const FileError& failure)
        {
            if (failure.errorNumber() != EEXIST)
                throw FileError ("write", path, failure.errorNumber());
            if (attempt == 15)
                throw FileError ("create a temporary file for", path, EEXIST);
        }
    }

    // The guard starts only now: a name that met EEXIST belongs to another file and must not be
    // unlinked.
    TemporaryFile temporary (temporaryPath);
    if (::rename (temporary.path.c_str(), path.c_str()) != 0)
        throw FileError ("replace", path, errno);
    // The rename has used up the temporary name, so nothing is left to unlink.
    temporary.keep();

    // The new contents are in place; a folder that cannot be flushed does not undo that.
    try
    {
        syncFolder (folder);
    }
    catch (const FileError&)
    {
    }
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
        // A read may return less than the buffer holds, so only the bytes counted are appended.
        contents.append (buffer, static_cast<std::size_t> (count));
    }
}

} // namespace qv
