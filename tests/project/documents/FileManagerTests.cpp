/*
 * Drives the project file manager against real files and compares what lands on disk with the
 * state the manager reports. A test sets panel.answer first; FakePanel then completes inside the
 * call, so results can be checked as soon as it returns, and only work posted to the private queue
 * waits for queue.pump(). Console output is captured because its exact wording is part of what is
 * checked. Saves, the autosave and the recent list live in the fixture's temporary home, and
 * packages are read back from disk through storedNames rather than through the manager under test.
 */
#include "DocumentsTestSupport.h"

#include "support/PNGImage.h"
#include "support/TestPaths.h"
#include "support/ToolRun.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/files/FileError.h"
#include "project/ProjectFileManager.h"
#include "project/ProjectPackage.h"
#include "project/ProjectSaveLocation.h"
#include "project/RecentDocuments.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using namespace std::chrono_literals;

// One plug-in instance's file manager over a fake panel, a private main queue and its own
// notification centre, in a temporary home.
class FileManager : public ::testing::Test
{
protected:
    // The body of this destructor runs before the members are destroyed, so posted work still
    // finds the manager, panel and home alive.
    ~FileManager() override
    {
        // Nothing the manager posted may outlive the test.
        queue.pump();
    }

    // Opens a new project with the named tracks.
    std::shared_ptr<Project> openNew (const Names& names)
    {
        // With a project already open, newProject empties that same object instead of making
        // another, so the pointer returned here can equal one from an earlier call. The tracks set
        // next are unsaved and the project has no save record.
        manager.newProject();
        auto project = manager.project().get();
        Project::TrackList tracks;
        for (const auto& name : names)
            tracks.push_back (namedTrack (name));
        project->setTracks (std::move (tracks));
        return project;
    }

    // A package written by another session, carrying its own save record.
    fs::path storedPackage (const fs::path& path, const Names& names, const std::optional<fs::path>& recorded = {})
    {
        // The package is written without the manager, which leaves its state and the recent list
        // untouched. Giving a recorded path other than the real one lets a test tell whether the
        // manager believes the record or the path it opened.
        auto project = projectWithTracks (names);
        if (recorded.has_value())
            project->setSaveInfo (saveDataFor (*recorded));
        writePackage (fileWrapper (*project), path);
        return path;
    }

    Names storedNames (const fs::path& package)
    {
        // Reading the package again from disk shows what was really written. An unreadable package
        // becomes a marker name, so the comparison fails with a readable message instead of
        // dereferencing null.
        const auto project = readProjectPackage (package);
        return project != nullptr ? trackNames (*project) : Names { "<unreadable>" };
    }

    // The order matters: the manager is handed the panel, the centre and the queue, so it is
    // declared last and destroyed first. The home comes first and outlasts them all.
    TemporaryHome home;
    FakePanel panel;
    MainQueue queue;
    std::shared_ptr<NotificationCenter> centre = std::make_shared<NotificationCenter>();
    ProjectFileManager manager { panel, centre, &queue };
};

TEST_F (FileManager, StartsWithNothingOpen)
{
    EXPECT_EQ (manager.project().get(), nullptr);
    EXPECT_FALSE (manager.loadedUrl().get().has_value());
}

TEST_F (FileManager, NewWhileOpenKeepsTheObjectEmptyAndUntitled)
{
    // The project is saved first so that there is a save record and a loaded URL for newProject to
    // clear.
    const auto project = openNew ({ "A", "B" });
    ASSERT_TRUE (manager.saveProject (home / "Set.qvl"));
    ASSERT_TRUE (manager.loadedUrl().get().has_value());

    manager.newProject();
    EXPECT_EQ (manager.project().get(), project);
    EXPECT_TRUE (project->tracks().get().empty());
    EXPECT_FALSE (project->saveInfo().get().has_value());
    EXPECT_FALSE (manager.loadedUrl().get().has_value());
}

//==============================================================================
// Saving.

TEST_F (FileManager, SaveAsAsksOnceThenSavesOverTheSameLocation)
{
    const auto project = openNew ({ "A" });
    // The doubled extension separates the two uses of the name: the file keeps Set.qvl.qvl as
    // chosen, while the display name in the save record loses both extensions and becomes Set.
    panel.answer = home / "Set.qvl.qvl";
    std::optional<ProjectFileManager::SaveResult> reported;
    const auto console = consoleOf ([&] { manager.save (false, [&] (const auto& result) { reported = result; }); });

    ASSERT_EQ (panel.saves, 1);
    EXPECT_EQ (panel.shown.back().types, (std::vector<FileContentType> { FileContentType::projectPackage }));
    // The text after << is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE (reported.has_value() && reported->has_value()) << (reported ? reported->error() : "no completion");
    const auto target = home / "Set.qvl.qvl";
    EXPECT_EQ (reported->value(), target);
    EXPECT_EQ (console, "Wrote project " + fileURL (target) + "\n");
    EXPECT_EQ (project->saveInfo().get(), (ProjectSaveData { "Set", fileURL (target), "~/Set.qvl.qvl" }));
    EXPECT_EQ (manager.loadedUrl().get(), target);
    EXPECT_EQ (storedNames (target), Names { "A" });
    EXPECT_EQ (RecentDocuments::list(), std::vector<fs::path> { target });

    auto tracks = project->tracks().get();
    tracks.push_back (namedTrack ("B"));
    project->setTracks (tracks);
    // The panel's answer now points elsewhere, so a save that wrongly asked again would show up as
    // a second panel and as a package at Elsewhere.qvl.
    panel.answer = home / "Elsewhere.qvl";
    consoleOf ([&] { manager.save (false); });
    EXPECT_EQ (panel.saves, 1) << "a saved project saves without the panel";
    EXPECT_EQ (storedNames (target), (Names { "A", "B" }));
    EXPECT_FALSE (fs::exists (home / "Elsewhere.qvl"));
}

TEST_F (FileManager, ASaveInsideTheBundleOrAtTheAutosaveGoesToTheProjectsFolder)
{
    // The panel's choice is redirected but its file name is kept, so Contents/Set.qvl inside the
    // bundle becomes projects/Set.qvl. The save record must hold the redirected place, or the next
    // save would head for the bundle again.
    const auto projects = home.tree() / "projects";
    const auto insideBundle = home / "build" / "Quorvela.app" / "Contents" / "Set.qvl";
    openNew ({ "A" });
    panel.answer = insideBundle;
    consoleOf ([&] { manager.save (false); });
    EXPECT_EQ (storedNames (projects / "Set.qvl"), Names { "A" });
    EXPECT_FALSE (fs::exists (insideBundle));
    EXPECT_EQ (manager.project().get()->saveInfo().get()->url, fileURL (projects / "Set.qvl"));

    // The next save goes where the save record points now, over the same package.
    consoleOf ([&] { manager.save (false); });
    EXPECT_FALSE (fs::exists (projects / "Set-1.qvl"));

    // Another project saved the same way gets a name of its own.
    openNew ({ "B" });
    // openNew cleared the save record, so the panel is asked again and gives the same place inside
    // the bundle. Set.qvl in the projects folder now belongs to other work, so the name gets the
    // suffix -1 instead of replacing it.
    consoleOf ([&] { manager.save (false); });
    EXPECT_EQ (storedNames (projects / "Set-1.qvl"), Names { "B" });
    EXPECT_EQ (storedNames (projects / "Set.qvl"), Names { "A" });

    // The autosave is rewritten every half minute; work saved there would be lost.
    openNew ({ "C" });
    std::optional<ProjectFileManager::SaveResult> result;
    consoleOf ([&] { result = manager.saveProject (home.autosave()); });
    EXPECT_EQ (result->value(), projects / "Current Project.qvl");
    EXPECT_FALSE (fs::exists (home.autosave()));
}

TEST_F (FileManager, AFailedWriteReportsTheErrorAndChangesNothing)
{
    // The old version is saved before the hook is set, so there is a package on disk, a save
    // record, a loaded URL and a recent entry that the failures must leave as they were.
    const auto project = openNew ({ "Old" });
    const auto target = home / "Set.qvl";
    consoleOf ([&] { ASSERT_TRUE (manager.saveProject (target)); });
    const auto savedRecord = project->saveInfo().get();

    project->setTracks ({ namedTrack ("New") });
    struct Stop
    {
        SwapMethod method;
        PackageWriteStep step;
    };
    // The two stops cover both ways of replacing a package. In the first, the new package is
    // complete but has not yet taken the old one's place; in the second, the old one has already
    // been moved aside and has to come back to its own name.
    for (const auto& stop : { Stop { SwapMethod::exchangeWhenSupported, PackageWriteStep::newPackageWritten },
                              Stop { SwapMethod::moveAside, PackageWriteStep::oldPackageMovedAside } })
    {
        SCOPED_TRACE (static_cast<int> (stop.step));
        // The step is copied into the hook because the manager keeps the hook after this pass of
        // the loop has ended.
        manager.setPackageWriteHook ([step = stop.step] (PackageWriteStep reached) {
            if (reached == step)
                throw FileError ("write", "/simulated", ENOSPC);
        }, stop.method);
        std::optional<ProjectFileManager::SaveResult> result;
        const auto console = consoleOf ([&] { result = manager.saveProject (target); });
        ASSERT_TRUE (result.has_value());
        EXPECT_FALSE (result->has_value());
        // ENOSPC is thrown by the hook, and its system text must reach the caller, so that a
        // person learns the reason and not only that the save failed.
        EXPECT_NE (result->error().find ("No space left on device"), std::string::npos) << result->error();
        EXPECT_EQ (console, "Failed to write JSON data: " + result->error() + "\n");
        // The project in memory already holds New, so reading Old from disk proves that the
        // earlier package survived whole.
        EXPECT_EQ (storedNames (target), Names { "Old" });
        EXPECT_EQ (project->saveInfo().get(), savedRecord);
        EXPECT_EQ (manager.loadedUrl().get(), target);
        EXPECT_EQ (RecentDocuments::list(), std::vector<fs::path> { target });
    }
}

TEST_F (FileManager, AFailedSaveAsLeavesTheProjectUntitled)
{
    openNew ({ "A" });
    // A regular file stands where the package's parent folder would have to be, so the write fails
    // without a hook and even when the tests run as root, whom permissions would not stop.
    writeText (home / "file", "a file where a folder should be");
    panel.answer = home / "file" / "Set.qvl";
    std::optional<ProjectFileManager::SaveResult> result;
    consoleOf ([&] { manager.save (false, [&] (const auto& r) { result = r; }); });
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->has_value());
    EXPECT_FALSE (manager.project().get()->saveInfo().get().has_value())
        << "the next save must ask again rather than head for a place that failed";
    EXPECT_FALSE (manager.loadedUrl().get().has_value());
}

TEST_F (FileManager, SaveAndCloseClosesOnlyAfterTheWrite)
{
    const auto project = openNew ({ "A" });
    consoleOf ([&] { manager.saveProject (home / "Set.qvl"); });

    // The hook throws at whichever step is reached first, so the write cannot complete. Closing
    // before the result is known would lose the tracks that were not written.
    manager.setPackageWriteHook ([] (PackageWriteStep) { throw FileError ("write", "/simulated", EIO); });
    std::optional<ProjectFileManager::SaveResult> result;
    consoleOf ([&] { manager.save (true, [&] (const auto& r) { result = r; }); });
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->has_value());
    EXPECT_EQ (manager.project().get(), project) << "a failed write keeps the project open";

    // An empty hook lets writes through again, and the same call now saves and closes. No panel is
    // needed, because the first save left a record.
    manager.setPackageWriteHook ({});
    consoleOf ([&] { manager.save (true); });
    EXPECT_EQ (manager.project().get(), nullptr);
}

TEST_F (FileManager, DuplicateAlwaysAsksAndLaterSavesGoToTheCopy)
{
    const auto project = openNew ({ "A" });
    const auto original = home / "Set.qvl";
    consoleOf ([&] { ASSERT_TRUE (manager.saveProject (original)); });

    // Cancelled: nothing is written and the project stays where it was.
    panel.answer = std::nullopt;
    // On a cancelled panel the completion is not called at all, so a caller must not wait for it
    // to learn that the person changed their mind.
    bool completed = false;
    manager.saveAs ([&] (const auto&) { completed = true; });
    EXPECT_EQ (panel.saves, 1) << "the panel shows even for a saved project";
    EXPECT_FALSE (completed);
    EXPECT_EQ (manager.loadedUrl().get(), original);

    const auto copy = home / "Copy.qvl";
    panel.answer = copy;
    std::optional<ProjectFileManager::SaveResult> reported;
    consoleOf ([&] { manager.saveAs ([&] (const auto& result) { reported = result; }); });
    ASSERT_TRUE (reported.has_value() && reported->has_value());
    EXPECT_EQ (panel.saves, 2);
    EXPECT_EQ (manager.project().get(), project) << "the copy stays open";
    EXPECT_EQ (manager.loadedUrl().get(), copy);

    // The track is added after the duplicate was made, so it must turn up in the copy alone while
    // the original keeps its single track.
    auto tracks = project->tracks().get();
    tracks.push_back (namedTrack ("B"));
    project->setTracks (tracks);
    consoleOf ([&] { manager.save (false); });
    EXPECT_EQ (storedNames (copy), (Names { "A", "B" }));
    EXPECT_EQ (storedNames (original), Names { "A" });
}

TEST_F (FileManager, CancellingTheSavePanelKeepsTheProjectOpen)
{
    const auto project = openNew ({ "A" });
    panel.answer = std::nullopt;
    bool completed = false;
    // The first argument asks for a close after saving. A cancel is not a save, so the project
    // must stay open with its unsaved track.
    manager.save (true, [&] (const auto&) { completed = true; });
    EXPECT_EQ (panel.saves, 1);
    EXPECT_FALSE (completed);
    EXPECT_EQ (manager.project().get(), project);

    // With nothing open the panel still shows, and a confirmed save writes nothing.
    manager.closeProject();
    panel.answer = home / "Nothing.qvl";
    manager.save (false, [&] (const auto& r) { EXPECT_FALSE (r.has_value()); });
    EXPECT_EQ (panel.saves, 2);
    EXPECT_FALSE (fs::exists (home / "Nothing.qvl"));
}

//==============================================================================
// Opening.

TEST_F (FileManager, OpeningTakesThePathActuallyOpened)
{
    // Stored as if saved at another place, then moved here.
    const auto path = storedPackage (home / "Moved.qvl", { "A", "B" }, home / "Original.qvl");
    ProjectFileManager::OpenResult result;
    EXPECT_EQ (consoleOf ([&] { result = manager.openProject (path); }), "");
    ASSERT_TRUE (result) << result.error().message;

    const auto project = manager.project().get();
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (trackNames (*project), (Names { "A", "B" }));
    // The save record comes from the path that was opened, not from Original.qvl stored in the
    // package; otherwise the next save would write to the place the package was moved from.
    EXPECT_EQ (project->saveInfo().get(), saveDataFor (path));
    EXPECT_EQ (RecentDocuments::list(), std::vector<fs::path> { path });
    EXPECT_FALSE (manager.loadedUrl().get().has_value()) << "only a save sets the loaded URL";

    // A folder given with a final separator, as a panel may give it, is the same package.
    manager.closeProject();
    ASSERT_TRUE (manager.openProject (path.string() + "/"));
    // The standard library gives a path with a final separator an empty file name, so the
    // separator has to go before a name is taken from the path. Saving below follows the same
    // rule.
    EXPECT_EQ (manager.project().get()->saveInfo().get(), saveDataFor (path));
    consoleOf ([&] { ASSERT_TRUE (manager.saveProject ((home / "Slash.qvl").string() + "/")); });
    EXPECT_EQ (storedNames (home / "Slash.qvl"), (Names { "A", "B" }));
    EXPECT_EQ (manager.loadedUrl().get(), home / "Slash.qvl");
}

TEST_F (FileManager, OpeningWhileOpenHandsTheTracksOverOnTheMainQueue)
{
    const auto open = openNew ({ "Current" });
    const auto path = storedPackage (home / "Other.qvl", { "X", "Y" }, home / "Recorded.qvl");
    int managerChanges = 0;
    const auto subscription = manager.subscribe ([&] { ++managerChanges; });

    ASSERT_TRUE (manager.openProject (path));
    EXPECT_EQ (managerChanges, 1);
    // At this point the open call has succeeded and observers were told once, but the tracks are
    // still the old ones. Code that needs the new tracks has to let the main queue run first.
    EXPECT_EQ (trackNames (*open), Names { "Current" }) << "the take-over runs after the open returns";
    queue.pump();

    EXPECT_EQ (manager.project().get(), open) << "the open object stays";
    EXPECT_EQ (trackNames (*open), (Names { "X", "Y" }));
    EXPECT_EQ (open->saveInfo().get(), saveDataFor (path)) << "not the record stored inside the package";
}

TEST_F (FileManager, ANewProjectBeforeTheTakeOverRunsStaysEmpty)
{
    openNew ({ "Current" });
    ASSERT_TRUE (manager.openProject (storedPackage (home / "Other.qvl", { "X" })));
    // The take-over of X is still waiting in the queue here. When it runs it must notice that a
    // newer request has replaced it, or the fresh project would be filled with X and take on
    // Other.qvl's save record.
    manager.newProject();
    queue.pump();
    EXPECT_TRUE (manager.project().get()->tracks().get().empty());
    EXPECT_FALSE (manager.project().get()->saveInfo().get().has_value());
}

// The unreadable-backup copies kept beside an item.
std::vector<fs::path> backupsOf (const fs::path& item)
{
    // Copies are recognised by name: for flat.qvl, entries that start with "flat (unreadable "
    // count, and the item itself does not.
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator (item.parent_path()))
        if (entry.path().filename().string().starts_with (item.stem().string() + " (unreadable "))
            backups.push_back (entry.path());
    return backups;
}

TEST_F (FileManager, AnUnreadableProjectChangesNothingAndIsKeptOnceAsABackup)
{
    struct Row
    {
        const char* name; // the item's file name
        std::function<void (const fs::path&)> make;
        std::string console;
        bool kept; // whether it is the person's project, worth a backup
    };
    // The rows separate damage from a wrong choice. Broken JSON in a package and a flat file with
    // the project extension may hold someone's work and are backed up; a folder without a project
    // entry, a missing path and a text file are not. The broken JSON is also the one row that
    // prints nothing.
    const Row rows[] = {
        { "invalid JSON.qvl", [] (const fs::path& p) { writeText (p / "project", "{\"tracks\": [1,"); }, "", true },
        { "flat.qvl", [] (const fs::path& p) { writeText (p, "{\"tracks\": []}"); }, "ERROR INIT\n", true },
        { "no project entry.qvl", [] (const fs::path& p) { fs::create_directories (p / "shaders"); }, "ERROR INIT\n", false },
        { "missing.qvl", [] (const fs::path&) {}, "ERROR INIT\n", false },
        { "notes.txt", [] (const fs::path& p) { writeText (p, "not a project"); }, "ERROR INIT\n", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto open = openNew ({ "Kept" });
        consoleOf ([&] { manager.saveProject (home / "Kept.qvl"); });
        // The recent list and save record are noted before the bad open, so any trace the failure
        // leaves in them shows up below.
        const auto recent = RecentDocuments::list();
        const auto record = open->saveInfo().get();

        const auto bad = home / row.name;
        row.make (bad);
        ProjectFileManager::OpenResult result;
        EXPECT_EQ (consoleOf ([&] { result = manager.openProject (bad); }), row.console);
        // Pumping gives a wrongly posted take-over the chance to run before the open project is
        // checked.
        queue.pump();

        ASSERT_FALSE (result);
        EXPECT_NE (result.error().message.find (bad.filename().string()), std::string::npos) << result.error().message;
        EXPECT_EQ (manager.project().get(), open);
        EXPECT_EQ (trackNames (*open), Names { "Kept" });
        EXPECT_EQ (open->saveInfo().get(), record);
        EXPECT_EQ (RecentDocuments::list(), recent);

        const auto& backup = result.error().backup;
        ASSERT_EQ (backup.has_value(), row.kept);
        if (row.kept)
        {
            const auto backupName = backup->filename().string();
            EXPECT_TRUE (backupName.starts_with (bad.stem().string() + " (unreadable 20")) << backupName;
            EXPECT_TRUE (backupName.ends_with (").qvl")) << backupName;
            EXPECT_EQ (backup->parent_path(), bad.parent_path());
            // The copy has the same form as the item: a package folder is copied as a folder with
            // the same entries, a flat file as a file.
            EXPECT_EQ (fs::is_directory (*backup), fs::is_directory (bad));
            if (fs::is_directory (bad))
            {
                EXPECT_EQ (entriesOf (*backup), entriesOf (bad));
            }
        }

        // Failing again on the same bytes keeps no second copy.
        consoleOf ([&] { result = manager.openProject (bad); });
        ASSERT_FALSE (result);
        EXPECT_EQ (result.error().backup, backup);
        // Two failed opens have happened by now, so a count of one shows that the second reused
        // the existing copy.
        EXPECT_EQ (backupsOf (bad).size(), row.kept ? 1u : 0u);
    }
}

TEST_F (FileManager, TheAutosaveOpensUntitledAndStaysOffTheRecentList)
{
    auto earlier = projectWithTracks ({ "Autosaved" });
    // The autosaved project carries a record for Work.qvl. Opening the autosave must still leave
    // it untitled, so that the person chooses the place of the next save.
    earlier->setSaveInfo (saveDataFor (home / "Work.qvl"));
    ProjectFileManager::autosave (*earlier);
    ASSERT_EQ (ProjectFileManager::latestTempProjectURL(), home.autosave());

    // Reached through a path that is not spelled the same way.
    const auto spelledOtherwise = home.tree() / "projectTmp" / ".." / "projectTmp" / "Current Project.qvl";
    ASSERT_TRUE (manager.openProject (spelledOtherwise));
    const auto project = manager.project().get();
    EXPECT_EQ (trackNames (*project), Names { "Autosaved" });
    EXPECT_FALSE (project->saveInfo().get().has_value());
    EXPECT_TRUE (RecentDocuments::list().empty());

    // Saving asks for a place, and the next autosave leaves that package alone.
    panel.answer = home / "Rescued.qvl";
    consoleOf ([&] { manager.save (false); });
    EXPECT_EQ (panel.saves, 1);
    // After the rescue the project belongs to Rescued.qvl, and a new autosave replaces only the
    // package in projectTmp.
    ProjectFileManager::autosave (*projectWithTracks ({ "Another" }));
    EXPECT_EQ (storedNames (home / "Rescued.qvl"), Names { "Autosaved" });
    EXPECT_EQ (storedNames (home.autosave()), Names { "Another" });
}

TEST_F (FileManager, TheOpenPanelOpensWhatIsChosen)
{
    // The first call is cancelled and must open nothing; the panel still counts it, which is why
    // two opens are expected below.
    panel.answer = std::nullopt;
    manager.openWithPanel();
    EXPECT_EQ (manager.project().get(), nullptr);

    panel.answer = storedPackage (home / "Chosen.qvl", { "C" });
    manager.openWithPanel();
    EXPECT_EQ (panel.opens, 2);
    EXPECT_EQ (panel.shown.back().types, (std::vector<FileContentType> { FileContentType::projectPackage }));
    ASSERT_NE (manager.project().get(), nullptr);
    EXPECT_EQ (trackNames (*manager.project().get()), Names { "C" });
}

//==============================================================================
// Autosave.

TEST_F (FileManager, TheProjectsTimerWritesTheAutosavePackage)
{
    const auto project = openNew ({ "Timed" });
    // The autosave is started by a direct call instead of waiting for the timer. It may still be
    // running when the call returns, so the queue is pumped until the project reports the end, for
    // ten seconds at the most.
    project->autoSave();
    ASSERT_TRUE (queue.pumpUntil ([&] { return ! project->autosaveInProgress(); }, 10s));
    EXPECT_EQ (storedNames (home.autosave()), Names { "Timed" });
    EXPECT_EQ (entriesOf (home.autosave()), (Names { "project", "shaders" }));
    EXPECT_FALSE (project->saveInfo().get().has_value()) << "the autosave changes no save record";
    EXPECT_TRUE (RecentDocuments::list().empty());
}

TEST_F (FileManager, AnAutosaveThatCannotBeWrittenSaysWhy)
{
    // A plain file takes the name of the autosave folder, so the package cannot be created. The
    // failure has to come out as a console line and not as an exception, which would end this
    // test.
    writeText (home.tree() / "projectTmp", "a file where the folder should be");
    const auto console = consoleOf ([&] { ProjectFileManager::autosave (*projectWithTracks ({ "A" })); });
    EXPECT_TRUE (console.starts_with ("Error = ")) << console;
}

//==============================================================================
// Recent documents.

TEST_F (FileManager, RecentDocumentsAreNewestFirstWithoutDuplicates)
{
    // Two more than the limit are added, so P0 and P1 drop off the end and the last one added,
    // numbered maximumCount + 1, is at the front.
    for (int i = 0; i < static_cast<int> (RecentDocuments::maximumCount) + 2; ++i)
        RecentDocuments::add (home / ("P" + std::to_string (i) + ".qvl"));
    auto list = RecentDocuments::list();
    ASSERT_EQ (list.size(), RecentDocuments::maximumCount);
    EXPECT_EQ (list.front(), home / ("P" + std::to_string (RecentDocuments::maximumCount + 1) + ".qvl"));

    // The folder sub has to exist for sub/.. to resolve on disk. The path then names P5.qvl, which
    // is moved to the front instead of being listed a second time.
    fs::create_directories (home / "sub");
    RecentDocuments::add (home / "sub" / ".." / "P5.qvl");
    list = RecentDocuments::list();
    EXPECT_EQ (list.front(), home / "P5.qvl");
    EXPECT_EQ (std::count (list.begin(), list.end(), home / "P5.qvl"), 1);

    // A list that cannot be parsed must not block new entries: the damaged file is kept once under
    // another name and the list starts again with the entry being added.
    writeText (RecentDocuments::file(), "{ damaged");
    RecentDocuments::add (home / "Fresh.qvl");
    EXPECT_EQ (RecentDocuments::list(), std::vector<fs::path> { home / "Fresh.qvl" });
    int backups = 0;
    for (const auto& entry : fs::directory_iterator (RecentDocuments::file().parent_path()))
        backups += entry.path().filename().string().starts_with ("recentDocuments (unreadable ") ? 1 : 0;
    EXPECT_EQ (backups, 1);
}

//==============================================================================
// A saved project draws as it did.

std::vector<unsigned char> render (const fs::path& project, const testing::TemporaryFolder& folder)
{
    // The output name is relative and the image is read from the given folder, so two renders need
    // two folders to keep their results apart.
    const auto run = runTool (test::buildPath (QV_RENDER_TOOL), { project.string(), "--size", "8x6", "--frames", "2", "--fps", "30", "--out", "out.png" }, folder);
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    return readPNG (folder / "out.png").rgba;
}

TEST_F (FileManager, ASavedAndReopenedProjectDrawsTheSamePixels)
{
    // Two tracks of online shaders: their sources travel inside the record.
    const auto original = home / "Stack.qvl";
    writePackage (projectPackageWrapper (compactJSONText (parseJson (readWholeFile (test::sourcePath ("tests/tools/qv-render/fixtures/Stack.json"))))),
                  original);
    ASSERT_TRUE (manager.openProject (original));
    consoleOf ([&] { ASSERT_TRUE (manager.saveProject (home / "Saved.qvl")); });

    FakePanel otherPanel;
    // A second manager with its own panel and queue shares no objects with the first, so whatever
    // it draws must have come from the saved package. Both are declared before it because it is
    // built on them.
    MainQueue otherQueue;
    ProjectFileManager fresh { otherPanel, std::make_shared<NotificationCenter>(), &otherQueue };
    ASSERT_TRUE (fresh.openProject (home / "Saved.qvl"));
    consoleOf ([&] { ASSERT_TRUE (fresh.saveProject (home / "Again.qvl")); });
    EXPECT_EQ (trackNames (*fresh.project().get()), trackNames (*manager.project().get()));

    // Inside namespace qv the name testing means qv::testing, which is why GoogleTest's own
    // namespace is written ::testing in these tests.
    testing::TemporaryFolder before;
    testing::TemporaryFolder after;
    const auto first = render (original, before);
    ASSERT_FALSE (first.empty());
    // Again.qvl has been through two saves and two opens, so a value lost on either trip would
    // change the pixels. The fixed colour in the middle guards against two images that match only
    // because both are blank.
    EXPECT_EQ (render (home / "Again.qvl", after), first);
    EXPECT_TRUE (near (readPNG (after / "out.png").middle(), { 204, 153, 102, 255 }));
}

} // namespace
} // namespace qv::test
