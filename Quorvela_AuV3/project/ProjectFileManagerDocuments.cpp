// The open project of a plug-in instance: new, open, save, close and the autosave.
#include "project/ProjectFileManager.h"

#include "platform/Console.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/MainQueue.h"
#include "project/Project.h"
#include "project/ProjectSaveLocation.h"
#include "project/RecentDocuments.h"
#include "platform/files/ItemReplacement.h"
#include "platform/files/UnreadableBackup.h"

#include <mutex>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view bundleMarker = "Quorvela.app";

FilePanelOptions packagePanel (std::string title)
{
    return { std::move (title), { FileContentType::projectPackage } };
}

// The project's save location as a path; none when it has none or it is no local file URL.
std::optional<fs::path> savedPath (const Project& project)
{
    const auto& info = project.saveInfo().get();
    if (! info.has_value())
        return std::nullopt;
    return pathFromFileURL (info->url);
}

void reportPutBack (const fs::path& package)
{
    consoleLine ("Put back \"" + package.string() + "\", left aside by an interrupted save");
}

// Before any package is read: what a save stopped by a crash or a kill left in the folders
// packages are saved to, and beside the packages saved or opened lately. Nothing is created.
void recoverInterruptedSaves()
{
    const auto root = ProjectFileManager::documentsRoot (false);
    for (const auto kind : { FolderKind::projects, FolderKind::projectTmp })
    {
        const auto recovery = recoverReplacementsIn (root / folderName (kind));
        for (const auto& package : recovery.putBack)
            reportPutBack (package);
        for (const auto& reason : recovery.failures)
            consoleLine (reason);
    }
    for (const auto& package : RecentDocuments::list())
    {
        const auto result = recoverReplacement (package);
        if (! result)
            consoleLine (result.error());
        else if (*result)
            reportPutBack (package);
    }
}

// Whether an item that could not be read is one worth keeping a copy of: a package folder with
// its project file, or a project file under a package's name. A missing path, or any other
// folder or file, is not the person's project.
bool isProjectItem (const fs::path& item)
{
    std::error_code error;
    if (fs::is_directory (item, error))
        return fs::is_regular_file (item / "project", error);
    return fs::is_regular_file (item, error) && item.extension() == "." + std::string (projectPackageType().fileExtension);
}

} // namespace

ProjectFileManager::ProjectFileManager (FilePanel& filePanel, std::weak_ptr<NotificationCenter> centre, MainQueue* queue)
    : panel (filePanel),
      notifications (std::move (centre)),
      mainQueue (queue != nullptr ? *queue : MainQueue::shared()),
      self (std::make_shared<ProjectFileManager*> (this))
{
    recoverInterruptedSaves();
}

ProjectFileManager::~ProjectFileManager()
{
    // A project that outlives the manager keeps running but no longer writes the autosave
    // through it; the writer itself holds nothing of the manager.
    self.reset();
}

void ProjectFileManager::publish (std::shared_ptr<Project> project)
{
    if (project != nullptr)
    {
        project->attachNotifications (notifications);
        project->setMainQueue (mainQueue);
        project->setAutosaveWriter ([] (const Json& record) { autosaveRecord (record); });
    }
    ++generation;
    openProjectValue = std::move (project);
}

void ProjectFileManager::newProject()
{
    if (const auto open = openProjectValue.get())
    {
        ++generation;
        open->clear();
        open->setSaveInfo (std::nullopt);
        loadedPackage = std::nullopt;
        // Announced again: the same object holds a new project, which its owner connects anew.
        openProjectValue = open;
        return;
    }
    publish (Project::make (notifications));
    loadedPackage = std::nullopt;
}

void ProjectFileManager::closeProject()
{
    publish (nullptr);
}

void ProjectFileManager::openWithPanel (OpenCompletion completion)
{
    std::weak_ptr<ProjectFileManager*> manager = self;
    panel.presentOpen (packagePanel ("Open Project"), [manager, completion = std::move (completion)] (std::optional<fs::path> chosen) {
        const auto alive = manager.lock();
        if (alive == nullptr || ! chosen.has_value())
            return;
        const auto result = (*alive)->openProject (*chosen);
        if (completion)
            completion (result);
    });
}

ProjectFileManager::OpenResult ProjectFileManager::openProject (const fs::path& chosen)
{
    const auto url = packagePath (chosen);
    if (const auto recovered = recoverReplacement (url); ! recovered)
        consoleLine (recovered.error());
    else if (*recovered)
        reportPutBack (url);

    auto read = readProjectPackageChecked (url);
    if (! read)
    {
        if (read.error().kind == PackageReadError::Kind::malformed)
            consoleLine ("ERROR INIT");
        OpenFailure problem;
        problem.message = "The project \"" + url.filename().string() + "\" could not be opened: " + read.error().message;
        if (isProjectItem (url))
        {
            // Kept before anything (the next autosave, a save over it) can replace it.
            if (const auto backup = keepUnreadableCopy (url))
                problem.backup = *backup;
            else
                problem.message += " (" + backup.error() + ")";
        }
        return failure (std::move (problem));
    }

    const auto autosave = autosaveLocation();
    const bool isAutosave = autosave.has_value() && samePath (url, *autosave);
    if (! isAutosave)
        RecentDocuments::add (url);

    // The place it was opened from, whatever the record says; the autosave opens untitled, so
    // its first save asks for a place and the next autosave cannot overwrite the work.
    std::optional<ProjectSaveData> location;
    if (! isAutosave)
        location = saveDataFor (url);
    const auto loaded = std::move (read).value();
    loaded->setSaveInfo (location);

    if (const auto open = openProjectValue.get())
    {
        open->setSaveInfo (location);
        const auto expected = ++generation;
        std::weak_ptr<ProjectFileManager*> manager = self;
        std::weak_ptr<Project> target = open;
        mainQueue.post ([manager, target, loaded, expected] {
            const auto alive = manager.lock();
            const auto project = target.lock();
            if (alive == nullptr || project == nullptr || (*alive)->generation != expected
                || (*alive)->openProjectValue.get() != project)
                return;
            project->takeOver (*loaded);
            // Announced again, as after a new project: the open object holds the loaded tracks.
            (*alive)->openProjectValue = project;
        });
    }
    else
    {
        publish (loaded);
    }

    changed.emit();
    return {};
}

void ProjectFileManager::save (bool closeAfter, SaveCompletion completion)
{
    const auto open = openProjectValue.get();
    if (open != nullptr)
    {
        if (const auto path = savedPath (*open))
        {
            const auto result = saveProject (*path);
            if (closeAfter && result && openProjectValue.get() == open)
                closeProject();
            if (completion)
                completion (result);
            return;
        }
    }

    saveThroughPanel (closeAfter, std::move (completion));
}

void ProjectFileManager::saveAs (SaveCompletion completion)
{
    saveThroughPanel (false, std::move (completion));
}

void ProjectFileManager::saveThroughPanel (bool closeAfter, SaveCompletion completion)
{
    std::weak_ptr<ProjectFileManager*> manager = self;
    panel.presentSave (packagePanel ("Save Project"), [manager, closeAfter, completion = std::move (completion)] (std::optional<fs::path> chosen) {
        const auto alive = manager.lock();
        if (alive == nullptr || ! chosen.has_value())
            return;
        auto& owner = **alive;
        const auto saved = owner.openProjectValue.get();
        const auto result = owner.saveProject (*chosen);
        if (closeAfter && result && owner.openProjectValue.get() == saved)
            owner.closeProject();
        if (completion)
            completion (result);
    });
}

bool ProjectFileManager::isInsideBundle (const fs::path& target)
{
    return abbreviatedPath (target).find (bundleMarker) != std::string::npos;
}

ProjectFileManager::SaveResult ProjectFileManager::saveProject (const fs::path& url)
{
    const auto open = openProjectValue.get();
    if (open == nullptr)
        return failure ("No project is open.");
    return write (*open, url);
}

ProjectFileManager::SaveResult ProjectFileManager::write (Project& project, const fs::path& chosen)
{
    const auto url = packagePath (chosen);
    auto target = url;
    const auto autosave = autosaveLocation();
    // The bundle is replaced with the program, and the autosave with the next tick: a package
    // saved there would be lost, so it goes to the projects folder under a name of its own.
    if (isInsideBundle (url) || (autosave.has_value() && samePath (url, *autosave)))
    {
        const auto projects = urlForKind (FolderKind::projects);
        if (! projects.has_value())
        {
            consoleLine ("Failed to write JSON data: " + projects.error());
            return failure (projects.error());
        }
        target = uniqueFileURL (*projects / url.filename());
    }

    const auto previous = project.saveInfo().get();
    project.setSaveInfo (saveDataFor (target));
    try
    {
        writePackage (fileWrapper (project), target, writeHook, writeMethod);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& error)
    {
        // The save location stays where the last good package is, so the next save does not
        // head for a place that failed without asking.
        project.setSaveInfo (previous);
        const std::string reason = error.what();
        consoleLine ("Failed to write JSON data: " + reason);
        return failure (reason);
    }

    loadedPackage = target;
    RecentDocuments::add (target);
    consoleLine ("Wrote project " + fileURL (target));
    return target;
}

//==============================================================================
// Autosave.

std::optional<fs::path> ProjectFileManager::autosaveLocation()
{
    const auto folder = urlForKind (FolderKind::projectTmp);
    if (! folder.has_value())
        return std::nullopt;
    return *folder / autosaveName;
}

void ProjectFileManager::autosave (const Project& project)
{
    Json record;
    try
    {
        record = toJson (project);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception&)
    {
        return;
    }
    autosaveRecord (record);
}

void ProjectFileManager::autosaveRecord (const Json& projectRecord)
{
    std::string text;
    try
    {
        text = compactJSONText (projectRecord);
    }
    catch (const EncodingError&)
    {
        return;
    }

    // The timer's write and the close check's write may meet; the location is one per process.
    static std::mutex writing;
    const std::scoped_lock lock (writing);
    const auto folder = urlForKind (FolderKind::projectTmp);
    if (! folder.has_value())
    {
        consoleLine ("Error = " + folder.error());
        return;
    }
    try
    {
        writePackage (projectPackageWrapper (text), *folder / autosaveName);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::exception& error)
    {
        consoleLine (std::string ("Error = ") + error.what());
    }
}

} // namespace qv
