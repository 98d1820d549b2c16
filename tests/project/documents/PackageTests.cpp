/*
 * Checks how a project turns into a package folder on disk and comes back: the wrapper built in
 * memory, the write that replaces whatever is at the path, the readers, the two document types and
 * the names taken from a save path. Most tests write a project with known track names under a
 * TemporaryHome and compare the names read back. The write tests use the step hook of writePackage
 * to stop or record a write at a known point, then look at both the package and its hidden
 * siblings. Tests that touch the disk make their own TemporaryHome, so no files pass from one to
 * the next.
 */
#include "DocumentsTestSupport.h"

#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JsonCoder.h"
#include "platform/files/FileError.h"
#include "project/ProjectPackage.h"
#include "project/ProjectSaveLocation.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// A package on disk made from the wrapper of a project with the named tracks.
fs::path writeProjectPackage (const fs::path& path, const std::vector<std::string>& tracks)
{
    // The callers may name a path whose parent folders do not exist yet, because the write makes
    // them.
    writePackage (fileWrapper (*projectWithTracks (tracks)), path);
    return path;
}

// Hidden siblings a write of the package made: its temporary and its moved-aside copy.
int straysBeside (const fs::path& package)
{
    int count = 0;
    // The dot after the name matters: for Set.qvl a sibling called .Set.qvl.x counts, while
    // Set.qvl itself does not. The iterator stays in the parent folder and throws when that folder
    // is missing.
    for (const auto& entry : fs::directory_iterator (package.parent_path()))
        if (entry.path().filename().string().starts_with ("." + package.filename().string() + "."))
            ++count;
    return count;
}

// A null project becomes a one-element list, so a failed read shows up as readable text in the
// comparison and cannot be mistaken for a project without tracks.
std::vector<std::string> namesInPackage (const fs::path& package)
{
    const auto project = readProjectPackage (package);
    return project != nullptr ? trackNames (*project) : std::vector<std::string> { "<unreadable>" };
}

//==============================================================================
TEST (ProjectPackage, HoldsTheCompactProjectAndAnEmptyShadersFolder)
{
    TemporaryHome home;
    const auto project = projectWithTracks ({ "Low", "High" });
    const auto wrapper = fileWrapper (*project);

    // These two are assertions because the lines below look entries up and dereference contents,
    // which makes sense only for a folder wrapper.
    ASSERT_FALSE (wrapper.isRegularFile());
    ASSERT_EQ (wrapper.entries.size(), 2u);
    const auto& entry = wrapper.entries.at ("project");
    ASSERT_TRUE (entry.isRegularFile());
    // The preferred name is not the name on disk. The write uses the key of the entry, so the
    // listing further down shows "project" without an extension.
    EXPECT_EQ (entry.preferredFileName, "project.json");
    // The texts are compared byte for byte, so added indentation or reordered keys would fail here
    // even though the JSON means the same.
    EXPECT_EQ (*entry.contents, toJson (*project).dump()) << "compact, in the record's own key order";
    const auto& shaders = wrapper.entries.at ("shaders");
    EXPECT_FALSE (shaders.isRegularFile());
    EXPECT_TRUE (shaders.entries.empty());

    const auto path = home / "Set.qvl";
    writePackage (wrapper, path);
    EXPECT_EQ (entriesOf (path), (std::vector<std::string> { "project", "shaders" }));
    EXPECT_TRUE (fs::is_regular_file (path / "project"));
    // The folder has to be created although nothing is in it; a write that only visited files
    // would lose it.
    EXPECT_TRUE (fs::is_empty (path / "shaders"));
    EXPECT_EQ (straysBeside (path), 0) << "no temporary sibling is left behind";
    EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "Low", "High" }));
}

TEST (ProjectPackage, ARecordThatCannotBeWrittenIsAnEncodingError)
{
    // JSON has no way to write NaN, so the encoder must refuse the record and not store some other
    // value in its place.
    Json notFinite = { { "tracks", Json::array() }, { "level", std::numeric_limits<double>::quiet_NaN() } };
    EXPECT_THROW (compactJSONText (notFinite), EncodingError);
    // The bytes ff and fe never occur in valid UTF-8, so this string cannot become JSON text.
    Json badText = { { "name", std::string ("\xff\xfe") } };
    EXPECT_THROW (compactJSONText (badText), EncodingError);
}

TEST (ProjectPackage, ReadingTakesOnlyTheProjectEntry)
{
    struct Row
    {
        const char* name;
        std::function<void (const fs::path&)> make;
        bool reads;
        // The exact text expected. Both kinds of failure give a null project, and only the text
        // separates them: a missing or unusable project entry prints a line, a record that does
        // not parse prints none here.
        std::string console;
    };
    // Encoded once and captured by reference in the rows, so it has to be declared before them and
    // outlive the loop.
    const std::string record = compactProjectJSON (*projectWithTracks ({ "Only" }));
    const Row rows[] = {
        { "extra entries and no shaders folder", [&] (const fs::path& p) {
              writeText (p / "project", record);
              writeText (p / "notes.txt", "hello");
              fs::create_directories (p / "more");
          }, true, "" },
        { "only the shaders folder", [] (const fs::path& p) { fs::create_directories (p / "shaders"); }, false, "ERROR INIT\n" },
        { "an empty folder", [] (const fs::path& p) { fs::create_directories (p); }, false, "ERROR INIT\n" },
        { "a folder named project", [] (const fs::path& p) { fs::create_directories (p / "project"); }, false, "ERROR INIT\n" },
        { "a plain file with the package's name", [&] (const fs::path& p) { writeText (p, record); }, false, "ERROR INIT\n" },
        { "nothing at all", [] (const fs::path&) {}, false, "ERROR INIT\n" },
        { "invalid JSON", [] (const fs::path& p) { writeText (p / "project", "{\"tracks\": ["); }, false, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TemporaryHome home;
        const auto path = home / "Read.qvl";
        // Nothing exists at the path before this call; the last but one row leaves it that way to
        // cover a missing package.
        row.make (path);
        std::shared_ptr<Project> project;
        EXPECT_EQ (consoleOf ([&] { project = readProjectPackage (path); }), row.console);
        // A failed assertion ends the whole test, so the rows after it do not run.
        ASSERT_EQ (project != nullptr, row.reads);
        if (project != nullptr)
        {
            EXPECT_EQ (trackNames (*project), (std::vector<std::string> { "Only" }));
        }
    }
}

TEST (ProjectPackage, TheCheckedReaderTellsAMalformedPackageFromABadRecord)
{
    TemporaryHome home;
    // A folder without a project entry is malformed, whereas the second package has the entry and
    // valid JSON, but with a number where the tracks belong.
    fs::create_directories (home / "Empty.qvl" / "shaders");
    writeText (home / "Bad.qvl" / "project", "{\"tracks\": 3}");

    const auto malformed = readProjectPackageChecked (home / "Empty.qvl");
    ASSERT_FALSE (malformed);
    EXPECT_EQ (malformed.error().kind, PackageReadError::Kind::malformed);
    EXPECT_FALSE (malformed.error().message.empty());

    // Starts empty, so the has_value check proves that the lambda ran and delivered a result.
    std::optional<PackageReadResult> undecodable;
    // The captured text is dropped; only the returned error is checked here.
    consoleOf ([&] { undecodable = readProjectPackageChecked (home / "Bad.qvl"); });
    ASSERT_TRUE (undecodable.has_value());
    // The star reaches the result itself. Without it the check would ask whether the optional is
    // filled, which it is.
    ASSERT_FALSE (*undecodable);
    EXPECT_EQ (undecodable->error().kind, PackageReadError::Kind::undecodable);
    EXPECT_NE (undecodable->error().message.find ("Wrong type for Project"), std::string::npos) << undecodable->error().message;
}

TEST (ProjectDocuments, ThePackageDocumentFailsWithNotWorking)
{
    TemporaryHome home;
    fs::create_directories (home / "Empty.qvl" / "shaders");
    ::testing::internal::CaptureStderr();
    // A try block in place of EXPECT_THROW, because the kind, the description and the path of the
    // error are checked too.
    try
    {
        Quorvela_LiveDocument::read (home / "Empty.qvl");
        ADD_FAILURE() << "read a package without a project";
    }
    catch (const DecodingError& error)
    {
        EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ (error.description(), "NOT WORKING");
        // An empty path means that the error points at no key within the record.
        EXPECT_TRUE (error.codingPath().empty());
    }
    // Fetching the text also ends the capture begun above, so it stands after the catch, where
    // both the normal and the throwing path arrive.
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "ERROR INIT\n");

    // A record that does not decode passes its own error on.
    writeText (home / "Bad.qvl" / "project", "{\"tracks\": 3}");
    consoleOf ([&] { EXPECT_THROW (Quorvela_LiveDocument::read (home / "Bad.qvl"), DecodingError); });
}

TEST (ProjectDocuments, TheSnapshotSharesTracksAndSaveInfoButNotTheId)
{
    TemporaryHome home;
    auto saved = projectWithTracks ({ "A", "B" });
    // Set before the wrapper is made, so that the save info goes into the record and can be
    // compared after the trip through the disk.
    saved->setSaveInfo (saveDataFor (home / "Doc.qvl"));
    writePackage (Quorvela_LiveDocument::fileWrapper (*saved), home / "Doc.qvl");

    const auto document = Quorvela_LiveDocument::read (home / "Doc.qvl");
    const auto snapshot = document.snapshot();
    EXPECT_NE (snapshot->id(), document.project->id());
    EXPECT_EQ (snapshot->saveInfo().get(), saveDataFor (home / "Doc.qvl"));
    // Stops the test before the indexing below if the list has the wrong size.
    ASSERT_EQ (snapshot->tracks().get().size(), 2u);
    EXPECT_EQ (snapshot->tracks().get()[0], document.project->tracks().get()[0]) << "the same track object";
}

TEST (ProjectDocuments, TheFlatDocumentReadsOneFileAndRefusesAFolder)
{
    TemporaryHome home;
    const auto project = projectWithTracks ({ "Flat" });
    const auto wrapper = ProjectDocument::fileWrapper (*project);
    // With a regular file as the wrapper, the same writePackage puts a single file at the path and
    // no folder.
    ASSERT_TRUE (wrapper.isRegularFile());
    writePackage (wrapper, home / "flat.json");

    const auto document = ProjectDocument::read (home / "flat.json");
    EXPECT_EQ (trackNames (*document.document), (std::vector<std::string> { "Flat" }));
    // Compares the pointers, so the flat document hands out its own project, unlike the package
    // document, whose snapshot has a new id.
    EXPECT_EQ (document.snapshot(), document.document) << "no copy";

    writeProjectPackage (home / "Package.qvl", { "P" });
    // The two failures differ in type: a folder is there but has the wrong shape, while a missing
    // path is an error of the file system.
    EXPECT_THROW (ProjectDocument::read (home / "Package.qvl"), DocumentReadError);
    EXPECT_THROW (ProjectDocument::read (home / "missing.json"), FileError);
}

//==============================================================================
TEST (PackageWrite, AnInterruptedReplaceLeavesTheOldPackageReadable)
{
    struct Stop
    {
        SwapMethod method;
        PackageWriteStep step;
    };
    // An exchange has no moved-aside step to stop at, so three pairs cover the points before the
    // new package is in place.
    const Stop stops[] = {
        { SwapMethod::exchangeWhenSupported, PackageWriteStep::newPackageWritten },
        { SwapMethod::moveAside, PackageWriteStep::newPackageWritten },
        { SwapMethod::moveAside, PackageWriteStep::oldPackageMovedAside },
    };
    for (const auto& stop : stops)
    {
        // Packs both values into one number for the trace: method 1 with step 2 would print 12.
        // The pairs stay distinct while the step values are below 10.
        SCOPED_TRACE (static_cast<int> (stop.step) + 10 * static_cast<int> (stop.method));
        TemporaryHome home;
        const auto path = writeProjectPackage (home / "Set.qvl", { "Old" });
        // Throwing from the hook unwinds through writePackage, so its own cleanup gets to run, in
        // contrast to the crash test below.
        const auto hook = [&stop] (PackageWriteStep reached) {
            if (reached == stop.step)
                throw std::runtime_error ("stopped");
        };
        // The expected throw also proves that the step was reached; otherwise the write would
        // finish and throw nothing.
        EXPECT_THROW (writePackage (fileWrapper (*projectWithTracks ({ "New" })), path, hook, stop.method), std::runtime_error);

        // For the last stop the old package had already left its path, so reading it here shows
        // that the write put it back.
        EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "Old" }));
        EXPECT_EQ (entriesOf (path), (std::vector<std::string> { "project", "shaders" }));
        EXPECT_EQ (straysBeside (path), 0);
    }
}

TEST (PackageWrite, TheOldPackageOnlyStepsAsideWhereTheFoldersCannotBeSwapped)
{
    for (const auto method : { SwapMethod::exchangeWhenSupported, SwapMethod::moveAside })
    {
        TemporaryHome home;
        const auto path = writeProjectPackage (home / "Set.qvl", { "Old" });
        std::vector<PackageWriteStep> steps;
        writePackage (fileWrapper (*projectWithTracks ({ "New" })), path, [&steps] (PackageWriteStep step) { steps.push_back (step); }, method);
        // The whole sequence is compared, so a missing, extra or reordered step fails. The shorter
        // list needs a temporary folder on a file system that can exchange two folders.
        const auto expected = method == SwapMethod::moveAside
                                  ? std::vector { PackageWriteStep::newPackageWritten, PackageWriteStep::oldPackageMovedAside, PackageWriteStep::newPackageInPlace }
                                  : std::vector { PackageWriteStep::newPackageWritten, PackageWriteStep::newPackageInPlace };
        EXPECT_EQ (steps, expected);
        EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "New" }));
        EXPECT_EQ (straysBeside (path), 0);
    }
}

TEST (PackageWrite, ACrashBeforeTheSwapLeavesTheOldPackageAndTheNextWriteClearsItsTemporary)
{
    // A crash stops the writer where it is: nothing is cleaned up. The temporary sibling is
    // hidden, and the package itself is the old one, whole.
    TemporaryHome home;
    const auto path = writeProjectPackage (home / "Set.qvl", { "Old" });
    // Encoded before the fork, because only the calling thread goes on in the child.
    const auto newer = fileWrapper (*projectWithTracks ({ "New" }));
    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        writePackage (newer, path, [] (PackageWriteStep reached) {
            // _exit skips destructors, so the child neither cleans up its write nor destroys its
            // copy of the TemporaryHome, whose folder the parent still uses. Code 0 means the step
            // was reached; code 1 means the write returned without stopping there.
            if (reached == PackageWriteStep::newPackageWritten)
                ::_exit (0);
        });
        ::_exit (1);
    }
    int status = 0;
    // The parent must wait for the child to end before it looks at the folder, or it could see a
    // write still under way.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "Old" }));
    // One stray is the temporary with the new package. The throwing hook above leaves none, since
    // there the cleanup runs.
    EXPECT_EQ (straysBeside (path), 1);

    // The next write succeeds over it and removes what the dead writer left.
    writePackage (fileWrapper (*projectWithTracks ({ "Next" })), path);
    EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "Next" }));
    EXPECT_EQ (straysBeside (path), 0);
}

TEST (PackageWrite, ReplacesAPackageOrAFileAndMakesMissingFolders)
{
    TemporaryHome home;
    const auto package = writeProjectPackage (home / "Set.qvl", { "One" });
    // A file the new wrapper does not have. It would survive if the write merged into the old
    // folder and did not replace it.
    writeText (package / "shaders" / "stale.fs", "old");
    writeProjectPackage (package, { "Two" });
    EXPECT_EQ (namesInPackage (package), (std::vector<std::string> { "Two" }));
    EXPECT_TRUE (fs::is_empty (package / "shaders")) << "the old package is gone whole";

    // Here a plain file is in the way, and a folder has to take its place.
    writeText (home / "File.qvl", "not a package");
    writeProjectPackage (home / "File.qvl", { "Three" });
    EXPECT_EQ (namesInPackage (home / "File.qvl"), (std::vector<std::string> { "Three" }));

    writeProjectPackage (home / "deep" / "er" / "Four.qvl", { "Four" });
    EXPECT_EQ (namesInPackage (home / "deep" / "er" / "Four.qvl"), (std::vector<std::string> { "Four" }));
}

TEST (PackageWrite, AFolderThatCannotBeWrittenFailsAndKeepsTheOldPackage)
{
    TemporaryHome home;
    const auto folder = home / "locked";
    const auto path = writeProjectPackage (folder / "Set.qvl", { "Old" });
    // Encoded here: the child that gives up root has no render thread to encode with.
    const auto newer = fileWrapper (*projectWithTracks ({ "New" }));

    // Read and execute without write: the folder can be listed and entered, but no temporary
    // sibling can be created in it.
    constexpr auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                              | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions (folder, readOnly);
    // Root ignores permission bits, so the write has to be tried without privileges. A write that
    // succeeds returns false and fails the test.
    const bool refused = holdsWithoutPrivileges ([&] {
        try
        {
            writePackage (newer, path);
            return false;
        }
        catch (const FileError& error)
        {
            return error.errorNumber() == EACCES;
        }
    });
    // Restored before the checks, since removing entries from the folder later needs write
    // permission on it.
    fs::permissions (folder, fs::perms::owner_all);
    EXPECT_TRUE (refused);
    EXPECT_EQ (namesInPackage (path), (std::vector<std::string> { "Old" }));
    EXPECT_EQ (straysBeside (path), 0);
}

//==============================================================================
TEST (SaveLocation, NamesPathsAndURLs)
{
    TemporaryHome home;
    struct NameRow
    {
        const char* file;
        const char* name;
    };
    // Each ".qvl" in the name is dropped, not just the one at the end: "x.qvlx.qvl" loses two and
    // becomes "xx".
    for (const auto& row : std::initializer_list<NameRow> { { "Set.qvl", "Set" }, { "a.qvl.qvl", "a" },
                                                            { "My Set.qvl", "My Set" }, { "x.qvlx.qvl", "xx" },
                                                            { "plain", "plain" } })
        EXPECT_EQ (saveName (home / row.file), row.name) << row.file;

    EXPECT_EQ (abbreviatedPath (home / "Documents" / "My Set.qvl"), "~/Documents/My Set.qvl");
    // Appending to the string gives a folder next to the home. A plain prefix comparison would
    // wrongly shorten it to "~-other/Set.qvl".
    const fs::path neighbour = home.folder.path.string() + "-other/Set.qvl";
    EXPECT_EQ (abbreviatedPath (neighbour), neighbour.string()) << "a folder sharing the home's prefix is not home";


    // Nothing is written at this path, so the three values come from the path alone. The shown
    // path is abbreviated, while the URL is built from the full one.
    const auto data = saveDataFor (home / "Documents" / "My Set.qvl");
    EXPECT_EQ (data.name, "My Set");
    EXPECT_EQ (data.path, "~/Documents/My Set.qvl");
    EXPECT_EQ (data.url, fileURL (home / "Documents" / "My Set.qvl"));
}

} // namespace
} // namespace qv::test
