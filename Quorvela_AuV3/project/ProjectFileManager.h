#pragma once

#include "platform/coding/Json.h"
#include "project/FilePanel.h"
#include "project/FolderKind.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ISFShaderResponse;

// A folder of the user tree, made and ready for writing, or the reason it could not be made.
struct TreeFolder
{
    std::optional<std::filesystem::path> path;
    std::string error; // set when path is none
};

// The user folder tree under Documents (Documents/Quorvela/<kind>) and its small file operations.
// The tree holds no state: every call resolves the root from the environment and creates the
// folder it needs, with its parents. Runs on the caller's thread; failures are printed and
// reported through the result, never thrown. The chains folder's own files are ChainPresetFiles.
class ProjectFileManager
{
public:
    // The plug-in's bundle identifier, as its build declares it.
    static constexpr std::string_view bundleIdentifier = "com.tessellumstudio.quorvela";

    // "Vortelle" for the vortelle kind when the identifier contains "Vortelle" (a missing one
    // counts as "Unknown"), else "Quorvela".
    static std::string_view rootFolderName (bool vortelleKind, std::optional<std::string_view> identifier);

    // Documents / the root folder name under the plug-in's own identifier; nothing is created.
    static std::filesystem::path documentsRoot (bool vortelleKind);

    // root / folder name, created with any missing parents on every call.
    static TreeFolder urlForKind (FolderKind kind);
    // favorites/giphy (true) or favorites/pexels (false), created with parents on every call.
    static TreeFolder favoritesFolder (bool giphy);

    // The folder's entries, hidden ones too, without descending, newest modification first;
    // equal dates keep their listing order and entries without a readable date come last.
    // When the folder cannot be made or read: prints failureLine and the reason, returns empty.
    static std::vector<std::filesystem::path> listFolderNewestFirst (FolderKind kind, std::string_view failureLine);
    static std::vector<std::filesystem::path> listFolderNewestFirst (const TreeFolder& folder,
                                                                     std::string_view failureLine);

    static std::vector<std::filesystem::path> listSavedTracks();
    static std::vector<std::filesystem::path> listMappings();
    static std::vector<std::filesystem::path> listFavorites (bool giphy);

    // Deletes favorites/<giphy or pexels>/<name>.json; false, with "Error removing favorite: "
    // and the reason printed, when there was nothing to delete or it could not be deleted.
    static bool removeFavorite (std::string_view name, bool giphy);

    // Whether mappings/<name>.json exists.
    static bool mappingExists (std::string_view name);

    // Writes the mapping record as compact JSON to mappings/<name>.json, replacing a file of that
    // name atomically. Prints "Wrote mapping to file" and returns true; a write failure prints
    // "Error = <reason>" and returns false; a record that cannot be encoded (a number that is not
    // finite, text that is not UTF-8) returns false without a line and leaves the file alone.
    static bool saveMapping (const Json& maps, std::string_view name);

    // The path itself when nothing exists there, else <stem>-<n><extension> with the first free n
    // from 1, always built from the given name so suffixes never pile up.
    static std::filesystem::path uniqueFileURL (const std::filesystem::path& path);

    // The first entry of projectTmp as the folder lists it, none when it is empty; prints
    // "No tmp project" and returns none when the folder cannot be made or read.
    static std::optional<std::filesystem::path> latestTempProjectURL();

    // Deletes the file or folder with all it holds; any error is ignored.
    static void removeItemQuietly (const std::filesystem::path& path);

    // Files that enter the tree from outside: downloads, imports, written text and shader files.
    // Every failure is printed and reported through the result; nothing is thrown.

    // cache/<name> when a file exists there, else none. The name is one path component.
    static std::optional<std::filesystem::path> cachedFileURL (std::string_view name);
    // Moves a finished download to cache/<name>; prints "CACHED FILE" and the destination, or
    // "ERROR CACHING" (also when an entry of that name already exists).
    static void moveIntoCache (std::string_view name, const std::filesystem::path& downloadedFile);
    // Copies the file into the kind's folder under its own file name and gives the new path;
    // none, after "Cannot copy item at <source> to <destination>: <error>", on failure.
    static std::optional<std::filesystem::path> copyIntoFolder (const std::filesystem::path& file, FolderKind kind);
    // An open panel for one file of the given types; the handler runs on the main thread with
    // the chosen file, and not at all when the user cancels.
    static void presentOpenPanel (FilePanel& panel, std::vector<FileContentType> types,
                                  std::function<void (const std::filesystem::path&)> pickHandler);
    // Writes the text as UTF-8 to <kind folder>/<file name>, replacing a file of that name
    // atomically; none, after "ERROR WRITING TO FILE", on failure.
    static std::optional<std::filesystem::path> writeTextFile (std::string_view text, std::string_view fileName,
                                                              FolderKind kind);
    // Writes an online shader's fragment (and long enough vertex) source into shaders, or
    // shadersTemp when temporary; gives the fragment file's path, or none.
    static std::optional<std::string> writeShaderFiles (const ISFShaderResponse& shader, bool temporary);
};

} // namespace qv
