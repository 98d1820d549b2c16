#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// The small steps every durable write is made of.

// An open file descriptor, closed when its owner goes; movable, never copied.
class FileDescriptor
{
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor (int descriptor) noexcept : fd (descriptor) {}
    FileDescriptor (FileDescriptor&& other) noexcept : fd (other.release()) {}
    FileDescriptor& operator= (FileDescriptor&& other) noexcept;
    ~FileDescriptor() { close(); }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    int get() const noexcept { return fd; }
    bool valid() const noexcept { return fd >= 0; }
    // Gives up ownership: the caller closes it.
    int release() noexcept;

    // Closes now and reports the result; close can report a failed delayed write.
    int close() noexcept;

private:
    int fd = -1;
};

// Eight random letters and digits for a temporary name nobody else uses.
std::string randomNameSuffix();

// Creates the file, which must not exist yet (FileError with EEXIST otherwise: never write through
// a file someone else placed there), writes all the contents and flushes them to disk. A failure
// after the file was made removes it again. Throws FileError.
void writeNewFile (const std::filesystem::path& path, std::string_view contents);

// Flushes a folder's entries, so names just made or renamed in it survive a crash. A file
// system that cannot flush folders still holds the entries, so that is no failure. Throws
// FileError.
void syncFolder (const std::filesystem::path& folder);

} // namespace qv
