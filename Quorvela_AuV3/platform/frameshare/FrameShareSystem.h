#pragma once

#include "platform/files/FileWriting.h"

#include <cstddef>
#include <filesystem>
#include <string>

// Owners of the system resources the frame-share files need: descriptors, mappings and locks.
namespace qv::frameshare {


// A shared read-write or read-only mapping of a file, unmapped when the owner goes.
class Mapping
{
public:
    Mapping() = default;
    Mapping (Mapping&& other) noexcept;
    Mapping& operator= (Mapping&& other) noexcept;
    ~Mapping();

    Mapping (const Mapping&) = delete;
    Mapping& operator= (const Mapping&) = delete;

    // Throws FrameShareError when the system refuses.
    static Mapping map (int fd, std::size_t length, bool writable);

    std::byte* data() const noexcept { return address; }
    std::size_t size() const noexcept { return length; }

private:
    std::byte* address = nullptr;
    std::size_t length = 0;
};

// The message of a failed system call: "<what> <path>: <reason>".
std::string systemFailure (const std::string& what, const std::filesystem::path& path, int errorNumber);

// Opens a file with the flags given; throws FrameShareError on failure.
FileDescriptor openFile (const std::filesystem::path& path, int flags, int mode = 0600);

// An exclusive advisory lock on the whole file, released when its descriptor closes. A live
// server holds one on its segment for as long as it exists, so a process that dies (even by
// SIGKILL) gives it up. Returns whether the lock was taken; never waits.
bool tryLockExclusively (int fd);

// Takes the exclusive lock, waiting for it; throws FrameShareError on failure.
void lockExclusively (int fd, const std::filesystem::path& path);

// The size of an open file; throws FrameShareError on failure.
std::size_t fileSize (int fd, const std::filesystem::path& path);

} // namespace qv::frameshare
