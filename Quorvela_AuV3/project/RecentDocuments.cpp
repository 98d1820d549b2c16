/*
 * Keeps a short list of package paths in a JSON file that is read anew on each call, with no copy
 * held in memory. readList tells a missing file (an empty list) from an unreadable one (nullopt).
 * list and existing treat both as empty, while add backs up the unreadable file before writing a
 * new one.
 */
#include "project/RecentDocuments.h"

#include "platform/Console.h"
#include "platform/coding/Json.h"
#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"
#include "project/ProjectSaveLocation.h"
#include "platform/files/UnreadableBackup.h"

#include <optional>
#include <string>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maximumFileBytes = 1024 * 1024;

// The stored paths; none when a file exists but is no list of paths.
std::optional<std::vector<fs::path>> readList()
{
    const auto path = RecentDocuments::file();
    std::error_code error;
    // symlink_status does not follow links, so a dangling link is not taken for a missing file.
    if (! fs::exists (fs::symlink_status (path, error)))
        return std::vector<fs::path> {};
    try
    {
        const auto text = readWholeFile (path);
        const auto json = parseJson (text, { maximumFileBytes, 4 });
        if (! json.is_array())
            return std::nullopt;
        std::vector<fs::path> paths;
        for (const auto& entry : json)
        {
            if (! entry.is_string())
                return std::nullopt;
            paths.emplace_back (entry.get<std::string>());
        }
        return paths;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

} // namespace

fs::path RecentDocuments::file()
{
    return AppFolders::applicationSupport() / "recentDocuments.json";
}

std::vector<fs::path> RecentDocuments::list()
{
    return readList().value_or (std::vector<fs::path> {});
}

std::vector<fs::path> RecentDocuments::existing()
{
    auto paths = list();
    // Filters the returned copy alone: a package on an unmounted disk stays stored and shows again
    // once the disk is back.
    std::erase_if (paths, [] (const fs::path& package)
    {
        std::error_code error;
        return ! fs::is_directory (package, error);
    });
    return paths;
}

void RecentDocuments::add (const fs::path& package)
{
    auto stored = readList();
    if (! stored.has_value())
    {
        keepUnreadableCopy (file());
        stored.emplace();
    }

    std::error_code error;
    auto full = fs::absolute (package, error).lexically_normal();
    if (full.filename().empty())
        full = full.parent_path();
    std::vector<fs::path> paths { full };
    // The new path takes the first of ten places, so at most nine others follow; with ten others
    // stored, the last is dropped.
    for (auto& entry : *stored)
        if (paths.size() < maximumCount && ! samePath (entry, full))
            paths.push_back (std::move (entry));

    Json json = Json::array();
    for (const auto& path : paths)
        json.push_back (path.string());
    try
    {
        // The replace handler writes U+FFFD for bytes that are not UTF-8, where the default one
        // would throw and the update would be lost.
        writeFileAtomically (file(), json.dump (2, ' ', false, Json::error_handler_t::replace));
    }
    catch (const std::exception& writeError)
    {
        consoleLine (std::string ("Could not update the recent documents: ") + writeError.what());
    }
}

} // namespace qv
