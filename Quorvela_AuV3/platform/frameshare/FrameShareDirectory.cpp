/*
 * Finds live frame servers by scanning a folder of segment files and testing whether each file's
 * lock is still held. servers() takes the folder lock and passes on to listLocked(), which turns
 * file names into ids, probes each file and sorts those that are live and readable. find() runs a
 * whole listing, so looking up a name also clears away dead segments. Ids are checked in both
 * directions, when a path is built from one and when one is read from a file name.
 */
#include "platform/frameshare/FrameShareDirectory.h"

#include "platform/files/AppFolders.h"
#include "platform/frameshare/FrameShareError.h"
#include "platform/frameshare/FrameShareSystem.h"
#include "platform/frameshare/SegmentLayout.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::string_view segmentSuffix = ".segment";
constexpr std::size_t maxIdLength = 64;

bool isIdCharacter (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
}

bool isValidId (std::string_view id) noexcept
{
    return ! id.empty() && id.size() <= maxIdLength && std::all_of (id.begin(), id.end(), isIdCharacter);
}

// What one segment file says about its server: alive or not, and its name.
struct Probe
{
    bool alive = false;
    std::optional<std::string> name;
};

// Call with the folder lock held, as this may unlink the file. A file that cannot be opened is
// reported as not alive and stays in place.
Probe probe (const std::filesystem::path& path)
{
    Probe result;
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return result;
    FileDescriptor file (fd);

    // The server holds the lock for its whole life; taking it means nobody does.
    if (frameshare::tryLockExclusively (file.get()))
    {
        // The path may meanwhile name a newer segment of the same server; keep that one.
        struct stat opened {}, named {};
        // Inode numbers are unique only within one device, so both fields must match before the
        // path is removed.
        if (::fstat (file.get(), &opened) == 0 && ::stat (path.c_str(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
            ::unlink (path.c_str());
        return result;
    }
    result.alive = true;

    try
    {
        const auto size = frameshare::fileSize (file.get(), path);
        // Touching a mapped page past the end of a file raises SIGBUS, so a file too short for the
        // header is never mapped.
        if (size < sizeof (frameshare::SegmentHeader))
            return result;
        const auto mapping = frameshare::Mapping::map (file.get(), sizeof (frameshare::SegmentHeader), false);
        result.name = frameshare::validateHeader (*reinterpret_cast<const frameshare::SegmentHeader*> (mapping.data()), size).name;
    }
    catch (const FrameShareError&)
    {
    }
    return result;
}

} // namespace

FrameShareDirectory::FrameShareDirectory() : FrameShareDirectory (AppFolders::runtimeDir() / "quorvela-frameshare") {}

FrameShareDirectory::FrameShareDirectory (std::filesystem::path folder) : root (std::move (folder)) {}

std::filesystem::path FrameShareDirectory::segmentPath (std::string_view id) const
{
    if (! isValidId (id))
        throw FrameShareError ("No frame server has the id \"" + std::string (id) + "\"");
    return root / (std::string (id) + std::string (segmentSuffix));
}

std::filesystem::path FrameShareDirectory::lockPath() const
{
    return root / "directory.lock";
}

std::optional<std::string> FrameShareDirectory::idOfSegmentFile (const std::string& fileName)
{
    // The name must be longer than the suffix, so an id is left over: "12-ab.segment" gives
    // "12-ab", while ".segment", the lock file and a server's ".new" file give nothing.
    if (fileName.size() <= segmentSuffix.size() || ! fileName.ends_with (segmentSuffix))
        return std::nullopt;
    auto id = fileName.substr (0, fileName.size() - segmentSuffix.size());
    if (! isValidId (id))
        return std::nullopt;
    return id;
}

std::vector<FrameShareServerInfo> FrameShareDirectory::servers() const
{
    std::error_code error;
    // Without the folder, opening the lock file below would throw; no folder simply means no
    // servers.
    if (! std::filesystem::is_directory (root, error))
        return {};

    // Removing a dead segment and a server moving to a new segment both happen under this lock,
    // so a segment is never removed just after its server put a new one in its place.
    auto lock = frameshare::openFile (lockPath(), O_RDWR | O_CREAT);
    frameshare::lockExclusively (lock.get(), lockPath());
    return listLocked();
}

std::vector<FrameShareServerInfo> FrameShareDirectory::listLocked() const
{
    std::vector<FrameShareServerInfo> found;
    std::error_code error;
    // An error while stepping ends the loop, and the servers found so far are still returned.
    for (std::filesystem::directory_iterator entry (root, error), end; ! error && entry != end; entry.increment (error))
    {
        const auto id = idOfSegmentFile (entry->path().filename().string());
        if (! id)
            continue;
        auto state = probe (entry->path());
        if (state.alive && state.name)
            found.push_back ({ *id, std::move (*state.name) });
    }
    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) {
        // The id breaks ties, so the order does not depend on how the file system lists the
        // entries.
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    return found;
}

std::optional<FrameShareServerInfo> FrameShareDirectory::find (std::string_view name) const
{
    for (auto& server : servers())
        if (server.name == name)
            return server;
    return std::nullopt;
}

} // namespace qv
