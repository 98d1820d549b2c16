#pragma once

#include "platform/net/HttpRequest.h"

#include <filesystem>
#include <sys/types.h>

namespace qv {

// A body saved to a temporary file, with the status and headers it came with. Owns the file:
// the file is deleted when the object goes, unless something moved it away or replaced it
// meanwhile (the file is recognised by its identity, not only its name). Move-only.
class DownloadedFile
{
public:
    DownloadedFile() = default;
    DownloadedFile (std::filesystem::path file, dev_t device, ino_t inode);
    ~DownloadedFile();

    DownloadedFile (DownloadedFile&& other) noexcept;
    DownloadedFile& operator= (DownloadedFile&& other) noexcept;
    DownloadedFile (const DownloadedFile&) = delete;
    DownloadedFile& operator= (const DownloadedFile&) = delete;

    const std::filesystem::path& path() const noexcept { return file; }

    long status = 0;
    std::vector<HttpHeader> headers;

    bool succeeded() const noexcept { return status >= 200 && status < 300; }

private:
    void removeOwnedFile() noexcept;

    std::filesystem::path file;
    dev_t device = 0;
    ino_t inode = 0;
};

} // namespace qv
