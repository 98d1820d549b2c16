#pragma once

#include "platform/Result.h"
#include "platform/coding/Json.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"
#include "project/FilePanel.h"
#include "project/FolderKind.h"
#include "project/ProjectPackage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ISFShaderResponse;
class MainQueue;
class NotificationCenter;
class Project;

// A folder of the user tree, made and ready for writing, or the reason it could not be made.
using TreeFolder = Result<std::filesystem::path, std::string>;

// The owner of the open project, and the user folder tree under Documents
// (Documents/Quorvela/<kind>) with its small file operations.
//
// An instance owns the open project: it starts a new one, opens and saves packages (through the
// panels or at a given path), keeps the recent-documents list and installs the autosave writer
// in the projects it owns. Main thread, like its panels' completions.
//
// The tree operations are class-level and hold no state: every call resolves the root from the
// environment and creates the folder it needs, with its parents. Runs on the caller's thread;
// failures are printed and reported through the result, never thrown. The chains folder's own
// files are ChainPresetFiles.
class ProjectFileManager
{
public:
    //==============================================================================
    // The open project.

    // What a save gave: where the package was written, or why nothing was.
    using SaveResult = Result<std::filesystem::path, std::string>;

    // Why an open failed: the reason to show, and the backup kept of what was unreadable (none
    // when no copy could be made).
    struct OpenFailure
    {
        std::string message;
        std::optional<std::filesystem::path> backup;
    };

    // What an open gave: nothing when the project opened, else why it did not.
    using OpenResult = Result<void, OpenFailure>;

    using SaveCompletion = std::function<void (const SaveResult&)>;
    using OpenCompletion = std::function<void (const OpenResult&)>;

    // The autosave package's name inside projectTmp.
    static constexpr std::string_view autosaveName = "Current Project.qvl";

    // No project, no loaded URL. Projects get the notification centre and the main queue
    // (the process's own when none is given); the panel and the queue outlive the manager.
    // A package that an interrupted save left aside is put back first, in the projects and
    // autosave folders and at the recent documents.
    explicit ProjectFileManager (FilePanel& panel, std::weak_ptr<NotificationCenter> notifications = {},
                                 MainQueue* mainQueue = nullptr);
    ~ProjectFileManager();

    ProjectFileManager (const ProjectFileManager&) = delete;
    ProjectFileManager& operator= (const ProjectFileManager&) = delete;

    // The open project; null when none is open (the start screen shows). Announced whenever it
    // changes, and again when the open object takes new content in place (a new project, a
    // package opened into it), so that its owner connects it anew.
    const Published<std::shared_ptr<Project>>& project() const noexcept { return openProjectValue; }
    // The target of the last successful save; none at start and after a new project.
    const Published<std::optional<std::filesystem::path>>& loadedUrl() const noexcept { return loadedPackage; }
    // Signals a change of the whole manager (after an open).
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const { return changed.connect (std::move (slot)); }

    // Clears the open project in place (the same object stays open), or opens a new one.
    void newProject();
    // Offers the open panel for packages; a confirmed choice is opened with openProject and the
    // completion runs with its result (not when the panel is cancelled).
    void openWithPanel (OpenCompletion completion = {});
    // Reads the package and opens it, or replaces the open project's tracks with its own (on the
    // main queue, after this returns). A package an interrupted save left aside is put back
    // first. The save location becomes the path opened; the autosave opens untitled and stays off
    // the recent list. An unreadable package changes nothing and the result carries the reason;
    // a real package (a folder holding a file "project") or a project file (a file under a
    // package's name) is kept as a backup copy beside it, once for the same content. Nothing is
    // copied of a missing path or another folder.
    OpenResult openProject (const std::filesystem::path& url);
    // Saves to the project's save location, or through the save panel when it has none; closes
    // the project afterwards when asked and the package was written. The completion runs with the
    // result once a write was attempted (not when the panel is cancelled).
    void save (bool closeAfter, SaveCompletion completion = {});
    // Always offers the save panel: a confirmed location is written and becomes the project's save
    // location, so later saves go to the copy. A cancelled panel changes nothing.
    void saveAs (SaveCompletion completion = {});
    // Writes the open project's package to the path (a path inside the program's bundle, or the
    // autosave itself, is redirected to a new name in the projects folder) and makes it the save
    // location. Prints "Wrote project <url>", or "Failed to write JSON data: <reason>" and leaves
    // the save location and the package that was there as they were.
    SaveResult saveProject (const std::filesystem::path& url);
    // Closes the open project without saving.
    void closeProject();

    // Interrupts package writes at their steps, and picks how the new package takes the old one's
    // place; for tests.
    void setPackageWriteHook (PackageWriteHook hook, SwapMethod method = SwapMethod::exchangeWhenSupported)
    {
        writeHook = std::move (hook);
        writeMethod = method;
    }

    // projectTmp / "Current Project.qvl"; none when the folder cannot be made.
    static std::optional<std::filesystem::path> autosaveLocation();
    // Writes the project's package to the autosave location, replacing the last one atomically.
    // A project that cannot be encoded is skipped silently; a write error prints "Error = <reason>".
    // Any thread; one autosave write at a time in the process.
    static void autosave (const Project& project);
    // The same with the record the project's timer encoded.
    static void autosaveRecord (const Json& projectRecord);
    // Whether a save target lies inside the program's own bundle ("Quorvela.app" in its path).
    static bool isInsideBundle (const std::filesystem::path& target);

    // Whether the project differs from the package at its save location, ignoring bookkeeping
    // keys; prints the differences. A never-saved project is unsaved when it has tracks.
    static bool hasUnsavedChanges (const Project& project);

    //==============================================================================
    // The user folder tree.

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

    // The autosave package, projectTmp / "Current Project.qvl", when one is there; prints
    // "No tmp project" and returns none when the folder cannot be made.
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
    // Copies the file into the kind's folder and gives the new path: under its own file name, or
    // the first free variant of it when another file has that name (nothing there is replaced);
    // a file already in the folder is used in place. None, after "Cannot copy item at <source>
    // to <destination>: <error>", on failure.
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

private:
    void publish (std::shared_ptr<Project> project);
    SaveResult write (Project& project, const std::filesystem::path& url);
    // The panel half of save: a confirmed location is written, then the project closed when asked.
    void saveThroughPanel (bool closeAfter, SaveCompletion completion);

    FilePanel& panel;
    std::weak_ptr<NotificationCenter> notifications;
    MainQueue& mainQueue;
    Published<std::shared_ptr<Project>> openProjectValue;
    Published<std::optional<std::filesystem::path>> loadedPackage;
    mutable Signal<> changed;
    PackageWriteHook writeHook;
    SwapMethod writeMethod = SwapMethod::exchangeWhenSupported;
    // Counts the changes of the open project, so a take-over scheduled before one does nothing.
    std::uint64_t generation = 0;
    // Held weakly by work that may come back after the manager is gone.
    std::shared_ptr<ProjectFileManager*> self;
};

} // namespace qv
