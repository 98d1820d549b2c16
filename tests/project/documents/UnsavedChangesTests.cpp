/*
 * Checks which differences between a project and its stored package count as unsaved changes. The
 * first tests give pairs of JSON texts to compareJSON and look at the lines it returns and prints.
 * The fixture tests save a project, change either the project or the stored record, and ask
 * ProjectFileManager::hasUnsavedChanges, keeping the printed text because it tells how the answer
 * came about. The package has to be written before its record can be edited.
 */
#include "DocumentsTestSupport.h"

#include "project/ProjectFileManager.h"
#include "project/ProjectPackage.h"
#include "project/ProjectSaveLocation.h"
#include "project/UnsavedChanges.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST (CompareJSON, GivesOneLinePerDifferingMember)
{
    struct Row
    {
        const char* name;
        const char* current;
        const char* saved;
        Lines lines;
    };
    // The rows fix where a key is ignored: id, media_player, is_paused and selected_index at the
    // top and deep down, but url, path and save_info only at the top, since deeper ones belong to
    // the content. Lines follow the order of the current side, then come the keys only the saved
    // side has. A nested difference yields one line for its outermost key or index, while surplus
    // array elements get a line each: [1] against [1, 2, 3] reports index 1 and index 2.
    const Row rows[] = {
        { "identical", R"({"a": 1, "b": [1, {"c": "x"}]})", R"({"a": 1, "b": [1, {"c": "x"}]})", {} },
        { "1 and 1.0", R"({"a": 1})", R"({"a": 1.0})", {} },
        { "bookkeeping at the top", R"({"save_info": {"name": "A"}, "id": 1, "media_player": {"v": 1}, "url": "a", "path": "a", "is_paused": true, "selected_index": 1})",
          R"({"save_info": {"name": "B"}, "id": 2, "media_player": {"v": 2}, "url": "b", "path": "b", "is_paused": false, "selected_index": 2})", {} },
        { "bookkeeping deep down", R"({"tracks": [{"id": 1, "selected_index": 0, "is_paused": true, "media_player": 1}]})",
          R"({"tracks": [{"id": 2, "selected_index": 3, "is_paused": false, "media_player": 2}]})", {} },
        { "a clip's url deep down", R"({"tracks": [{"source": {"url": "file:///a.mov"}}]})",
          R"({"tracks": [{"source": {"url": "file:///b.mov"}}]})", { "Key 'tracks' has a different value." } },
        { "a file's path deep down", R"({"tracks": [{"path": "/a"}]})", R"({"tracks": [{"path": "/b"}]})",
          { "Key 'tracks' has a different value." } },
        { "a save record deep down", R"({"x": {"save_info": 1}})", R"({"x": {"save_info": 2}})",
          { "Key 'x' has a different value." } },
        { "new, changed and missing", R"({"new": 1, "same": 2, "changed": 3})", R"({"same": 2, "changed": 4, "gone": 5})",
          { "Key 'new' is new in current project.", "Key 'changed' has a different value.",
            "Key 'gone' is missing in the current project." } },
        { "an object against an array", R"({"k": {}})", R"({"k": []})", { "Key 'k' has a different value." } },
        { "the current array longer", "[1, 2]", "[1]", { "Extra element at index 1 in the current project." } },
        { "the saved array longer", "[1]", "[1, 2, 3]",
          { "Extra element at index 1 in the saved project.", "Extra element at index 2 in the saved project." } },
        { "an element differs deep down", R"([1, {"a": [1]}])", R"([1, {"a": [2]}])", { "At index 1, the array values differ." } },
        { "two empty arrays", "[]", "[]", {} },
        { "numbers", "1", "2", { "Primitive values differ: 1 vs 2" } },
        { "texts", R"("a")", R"("b")", { R"(Primitive values differ: "a" vs "b")" } },
        { "null against a number", "null", "0", { "Primitive values differ: null vs 0" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto current = parseJson (row.current);
        const auto saved = parseJson (row.saved);
        Lines lines;
        // Nested differences also print to the console; that text is dropped here and checked in
        // the next test.
        consoleOf ([&] { lines = compareJSON (&current, &saved); });
        EXPECT_EQ (lines, row.lines);
    }

    // A null pointer on either side gives no lines, so an empty list alone does not prove that two
    // values are equal.
    const auto value = parseJson ("{\"a\": 1}");
    EXPECT_TRUE (compareJSON (&value, nullptr).empty());
    EXPECT_TRUE (compareJSON (nullptr, &value).empty());
}

TEST (CompareJSON, NamesTheKeyOfANestedDifference)
{
    const auto current = parseJson (R"({"tracks": [1, 2, 3], "name": "x"})");
    const auto saved = parseJson (R"({"tracks": [1, 2], "name": "x"})");
    // The arrays differ in length, 3 against 2, one level down, which prints their key once. The
    // equal name prints nothing.
    EXPECT_EQ (consoleOf ([&] { compareJSON (&current, &saved); }), "KEY tracks\n");
}

//==============================================================================
class UnsavedChanges : public ::testing::Test
{
protected:
    // A project saved at home/Set.qvl with the named tracks.
    std::shared_ptr<Project> savedProject (const std::vector<std::string>& names)
    {
        auto project = projectWithTracks (names);
        // Set before the write, so that the project and its stored record agree and the project
        // knows which package to be compared with.
        project->setSaveInfo (saveDataFor (package));
        writePackage (fileWrapper (*project), package);
        return project;
    }

    // Edits the stored record in place.
    void editStored (const std::function<void (Json&)>& edit)
    {
        // Works on the JSON directly and overwrites just the project entry, so a test can store a
        // record that no project would encode, such as tracks holding a number. The package must
        // already exist.
        auto record = storedRecord (package);
        edit (record);
        writeText (package / "project", record.dump());
    }

    // Returns the answer and replaces the console text with what this one call printed, so a test
    // can reuse the same string.
    bool check (const Project& project, std::string& console)
    {
        bool unsaved = false;
        console = consoleOf ([&] { unsaved = ProjectFileManager::hasUnsavedChanges (project); });
        return unsaved;
    }

    TemporaryHome home;
    // Declared after home, because members are initialised in order and this one is built from it.
    fs::path package = home / "Set.qvl";
};

TEST_F (UnsavedChanges, ANeverSavedProjectIsUnsavedOnlyWithTracks)
{
    std::string console;
    // Without save info there is nothing to compare with, so the tracks alone decide: none means
    // nothing to lose, one is enough to be unsaved. Neither case prints a line.
    EXPECT_FALSE (check (*Project::make(), console));
    EXPECT_EQ (console, "");
    EXPECT_TRUE (check (*projectWithTracks ({ "One" }), console));
    EXPECT_EQ (console, "");
}

TEST_F (UnsavedChanges, BookkeepingInTheStoredPackageIsNoChange)
{
    const auto project = savedProject ({ "A", "B" });
    std::string console;
    EXPECT_FALSE (check (*project, console));
    EXPECT_EQ (console, "The projects are identical.\n");

    // Changes one ignored key deep down and two at the top, so the comparison must still find the
    // sides equal.
    editStored ([] (Json& record) {
        record["tracks"][0]["id"] = "00000000-0000-0000-0000-000000000001";
        record["media_player"] = Json { { "volume", 0.5 } };
        record["save_info"]["name"] = "Elsewhere";
    });
    EXPECT_FALSE (check (*project, console)) << console;

    // The earlier edits are still in the stored record, so this name is the one difference that
    // counts among several that do not.
    editStored ([] (Json& record) { record["tracks"][1]["name"] = "Renamed"; });
    EXPECT_TRUE (check (*project, console));
    // Searches within the text, because the nested comparison may print lines of its own before
    // this one.
    EXPECT_NE (console.find ("Differences found:\nKey 'tracks' has a different value.\n"), std::string::npos) << console;
}

TEST_F (UnsavedChanges, AThirdTrackIsAChangeOfTheTracks)
{
    const auto project = savedProject ({ "A", "B" });
    // A copy of the list, so the project changes only when it is handed back through setTracks.
    auto tracks = project->tracks().get();
    tracks.push_back (namedTrack ("C"));
    project->setTracks (tracks);

    std::string console;
    EXPECT_TRUE (check (*project, console));
    // The key is printed during the comparison, the heading and the list after it. The added track
    // is reported as a different value of tracks, just like a renamed one.
    EXPECT_EQ (console, "KEY tracks\nDifferences found:\nKey 'tracks' has a different value.\n");
}

TEST_F (UnsavedChanges, AStoredSideThatCannotBeReadIsUnsaved)
{
    const auto project = savedProject ({ "A" });
    std::string console;

    // Still valid JSON, but it does not decode as a project. The next text is not JSON at all, and
    // both must end in the same message and count as unsaved, so that a damaged package never
    // passes for a saved one.
    editStored ([] (Json& record) { record["tracks"] = 3; });
    EXPECT_TRUE (check (*project, console));
    EXPECT_NE (console.find ("Error decoding saved project: "), std::string::npos) << console;

    writeText (package / "project", "{ not json");
    EXPECT_TRUE (check (*project, console));
    EXPECT_NE (console.find ("Error decoding saved project: "), std::string::npos) << console;

    // With the package gone there is nothing to decode, so the answer is the same but no error is
    // printed.
    fs::remove_all (package);
    EXPECT_TRUE (check (*project, console));
    EXPECT_EQ (console, "") << "a package gone from disk is unsaved without a line";
}

TEST_F (UnsavedChanges, AProjectSavedAtTheAutosaveIsWrittenThereAndReportsNothing)
{
    const auto project = projectWithTracks ({ "Auto" });
    // The test writes no package at the autosave location itself, so whatever is read there
    // afterwards was stored by the check.
    project->setSaveInfo (saveDataFor (*ProjectFileManager::autosaveLocation()));
    std::string console;
    // False here does not come from finding equal records: for this location the check saves the
    // project first, which leaves no change to report.
    EXPECT_FALSE (check (*project, console));
    const auto stored = readProjectPackage (home.autosave());
    // An assertion, because the next line dereferences the project.
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (trackNames (*stored), (std::vector<std::string> { "Auto" }));
}

} // namespace
} // namespace qv::test
