#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A live frame server as the directory lists it: the id a client connects with and the name
// people see.
struct FrameShareServerInfo
{
    std::string id;
    std::string name;

    bool operator== (const FrameShareServerInfo&) const = default;
};

// The folder of frame servers that every process of the user shares, under the runtime folder.
// A server holds a lock on its segment while it lives; the system drops the lock when the process
// ends in any way, so a crashed server is seen as dead and its segment is removed by the next
// listing. Cheap to copy; any thread.
class FrameShareDirectory
{
public:
    // <runtime folder>/quorvela-frameshare, resolved now.
    FrameShareDirectory();
    explicit FrameShareDirectory (std::filesystem::path folder);

    const std::filesystem::path& folder() const noexcept { return root; }

    // The live servers by name, then id. Removes the segments of servers that died. An
    // unreadable or malformed segment of a live process is left alone and not listed. Throws
    // FrameShareError when the folder's lock cannot be taken.
    std::vector<FrameShareServerInfo> servers() const;

    // The live server with that name, if any.
    std::optional<FrameShareServerInfo> find (std::string_view name) const;

    // Where the segment of the server with that id lives; throws FrameShareError for an id that
    // is not one this directory hands out (so no id can name a path outside the folder).
    std::filesystem::path segmentPath (std::string_view id) const;

    // The lock every change of the folder's entries is made under; see FrameShareDirectory.cpp.
    std::filesystem::path lockPath() const;

    // Whether a file name in the folder is a published segment, and its id.
    static std::optional<std::string> idOfSegmentFile (const std::string& fileName);

private:
    std::vector<FrameShareServerInfo> listLocked() const;

    friend class FrameShareServer;

    std::filesystem::path root;
};

} // namespace qv
