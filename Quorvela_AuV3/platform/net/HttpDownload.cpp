/*
 * Ties a file on disk to one object: an empty path means nothing is owned, and each move hands
 * over path, device and inode together.
 */
#include "platform/net/HttpDownload.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

DownloadedFile::DownloadedFile (std::filesystem::path path, dev_t fileDevice, ino_t fileInode)
    : file (std::move (path)), device (fileDevice), inode (fileInode)
{
}

DownloadedFile::~DownloadedFile()
{
    removeOwnedFile();
}

DownloadedFile::DownloadedFile (DownloadedFile&& other) noexcept
    : status (other.status),
      headers (std::move (other.headers)),
      file (std::move (other.file)),
      device (other.device),
      inode (other.inode)
{
    // A moved-from path has no guaranteed value; clearing it keeps other's destructor from
    // deleting the file.
    other.file.clear();
}

DownloadedFile& DownloadedFile::operator= (DownloadedFile&& other) noexcept
{
    if (this != &other)
    {
        // Must run before the members are overwritten, as it finds the old file by them.
        removeOwnedFile();
        status = other.status;
        headers = std::move (other.headers);
        file = std::move (other.file);
        device = other.device;
        inode = other.inode;
        other.file.clear();
    }
    return *this;
}

void DownloadedFile::removeOwnedFile() noexcept
{
    if (file.empty())
        return;
    // Once renamed into place the name may belong to another download: delete only our own file.
    struct stat info {};
    // lstat judges a symbolic link by its own inode, not its target's.
    if (::lstat (file.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
        ::unlink (file.c_str());
    file.clear();
}

} // namespace qv
