/*
 * Resolves the folders of the user tree, creates them on demand, lists them by date and finds free
 * file names. A folder request goes through documentsRoot to makeFolder and comes back as a
 * TreeFolder, holding either the path or a printable reason. The listings take that result as it
 * is, so a folder that could not be made ends as one printed line and an empty list.
 */
#include "project/ProjectFileManager.h"

#include "platform/Console.h"
#include "platform/files/AppFolders.h"

#include <algorithm>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

TreeFolder makeFolder (const fs::path& folder)
{
    std::error_code error;
    fs::create_directories (folder, error);
    // The return value of create_directories is no help, being false for a folder that already
    // existed. The outcome is judged by the error and by what now stands at the path, so a plain
    // file under that name counts as a failure.
    if (! error && ! fs::is_directory (folder))
        error = std::make_error_code (std::errc::not_a_directory);
    if (error)
        return failure ("Could not create the folder \"" + folder.string() + "\": " + error.message());
    return folder;
}

} // namespace

std::string_view ProjectFileManager::rootFolderName (bool vortelleKind, std::optional<std::string_view> identifier)
{
    // The search is case sensitive and a missing identifier is searched as "Unknown", which does
    // not match. The declared bundleIdentifier has no match either, so documentsRoot gives the
    // same root for both values of its flag.
    if (vortelleKind && identifier.value_or ("Unknown").find ("Vortelle") != std::string_view::npos)
        return "Vortelle";
    return "Quorvela";
}

fs::path ProjectFileManager::documentsRoot (bool vortelleKind)
{
    return AppFolders::documents() / rootFolderName (vortelleKind, bundleIdentifier);
}

TreeFolder ProjectFileManager::urlForKind (FolderKind kind)
{
    return makeFolder (documentsRoot (kind == FolderKind::vortelle) / folderName (kind));
}

TreeFolder ProjectFileManager::favoritesFolder (bool giphy)
{
    return makeFolder (documentsRoot (false) / folderName (FolderKind::favorites) / (giphy ? "giphy" : "pexels"));
}

std::vector<fs::path> ProjectFileManager::listFolderNewestFirst (FolderKind kind, std::string_view failureLine)
{
    return listFolderNewestFirst (urlForKind (kind), failureLine);
}

std::vector<fs::path> ProjectFileManager::listFolderNewestFirst (const TreeFolder& folder, std::string_view failureLine)
{
    if (! folder.has_value())
    {
        consoleLine (std::string (failureLine) + folder.error());
        return {};
    }

    struct Entry
    {
        fs::path path;
        std::optional<fs::file_time_type> modified;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // Opening and stepping both report through error, which is why the loop tests it before each
    // entry.
    for (fs::directory_iterator it (*folder, error), end; ! error && it != end; it.increment (error))
    {
        // Dates have their own error code: an entry with an unreadable date stays in the list and
        // does not end the loop.
        std::error_code dateError;
        const auto modified = it->last_write_time (dateError);
        entries.push_back ({ it->path(), dateError ? std::nullopt : std::optional (modified) });
    }
    // A listing that breaks off half way is dropped whole, so callers don't take a partial list
    // for the full one.
    if (error)
    {
        consoleLine (std::string (failureLine) + error.message());
        return {};
    }

    // Dates 10, none, 30 give 30, 10, none. Two undated entries compare as equal, which keeps the
    // ordering strict as the sort requires, and the stable sort leaves them in listing order.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        if (a.modified.has_value() != b.modified.has_value())
            return a.modified.has_value();
        return a.modified.has_value() && *a.modified > *b.modified;
    });

    std::vector<fs::path> paths;
    paths.reserve (entries.size());
    for (auto& entry : entries)
        paths.push_back (std::move (entry.path));
    return paths;
}

std::vector<fs::path> ProjectFileManager::listSavedTracks()
{
    return listFolderNewestFirst (FolderKind::tracks, "Error retrieving tracks: ");
}

std::vector<fs::path> ProjectFileManager::listMappings()
{
    return listFolderNewestFirst (FolderKind::mappings, "Error retrieving mappings: ");
}

std::vector<fs::path> ProjectFileManager::listFavorites (bool giphy)
{
    return listFolderNewestFirst (favoritesFolder (giphy), "Error retrieving favorites: ");
}

fs::path ProjectFileManager::uniqueFileURL (const fs::path& path)
{
    // symlink_status: a dangling link still occupies the name.
    std::error_code error;
    // A status that cannot be read counts as free, here and in the loop below. The answer holds
    // only for this moment, so copyIntoFolder follows it with a rename that refuses to replace and
    // asks again when the name was taken.
    if (! fs::exists (fs::symlink_status (path, error)))
        return path;

    const auto folder = path.parent_path();
    const auto stem = path.stem().string();
    const auto extension = path.extension().string();
    // With "clip.mov" and "clip-1.mov" taken the result is "clip-2.mov". Only the last extension
    // is split off, so "a.tar.gz" becomes "a.tar-1.gz".
    for (long long n = 1;; ++n)
    {
        auto candidate = folder / (stem + "-" + std::to_string (n) + extension);
        if (! fs::exists (fs::symlink_status (candidate, error)))
            return candidate;
    }
}

std::optional<fs::path> ProjectFileManager::latestTempProjectURL()
{
    const auto folder = urlForKind (FolderKind::projectTmp);
    if (! folder.has_value())
    {
        consoleLine ("No tmp project");
        return std::nullopt;
    }
    // Found by its name: the folder can also hold a write's hidden temporary or a package moved
    // aside, which are no autosave.
    const auto package = *folder / autosaveName;
    std::error_code error;
    // A package is a folder, so a plain file under the autosave name gives none, without a printed
    // line.
    if (! fs::is_directory (package, error))
        return std::nullopt;
    return package;
}

void ProjectFileManager::removeItemQuietly (const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all (path, ignored);
}

} // namespace qv
