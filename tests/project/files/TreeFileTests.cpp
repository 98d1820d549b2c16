/*
 * Runs the listing, saving and removal of tracks, mappings, chain presets and favourites on real
 * files and compares what is left on disk, what is returned and what is printed to stderr. None of
 * these operations takes a root argument, so a TemporaryTree has to be alive before the first
 * call, and loops over listings build a new one on each pass. The printed lines are part of the
 * checked behaviour, which is why calls are often wrapped in a stderr capture. Names given by the
 * caller are plain text, and the tests fix how they turn into file names.
 */
#include "TreeTestSupport.h"

#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "project/ChainPresetFiles.h"
#include "project/ProjectFileManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::dateNewestFirst;
using test::TemporaryTree;
using test::writeFile;

// A listing operation, the folder it reads below the root and the line it prints on failure.
struct Listing
{
    const char* name;
    // Deferred, so that building the table touches no files and the call runs once the temporary
    // tree exists.
    std::function<std::vector<fs::path>()> list;
    fs::path folder;
    // Compared as a prefix only, since the reason that follows it depends on the system.
    std::string failureLine;
};

// The two favourites rows differ in the flag and the folder but share a failure line, so a failed
// test is told apart by the row's name.
std::vector<Listing> listings()
{
    return {
        { "tracks", [] { return ProjectFileManager::listSavedTracks(); }, "tracks", "Error retrieving tracks: " },
        { "mappings", [] { return ProjectFileManager::listMappings(); }, "mappings", "Error retrieving mappings: " },
        { "chains", [] { return ChainPresetFiles::listSavedChains(); }, "chains", "Error retrieving chains: " },
        { "giphy", [] { return ProjectFileManager::listFavorites (true); }, fs::path ("favorites") / "giphy",
          "Error retrieving favorites: " },
        { "pexels", [] { return ProjectFileManager::listFavorites (false); }, fs::path ("favorites") / "pexels",
          "Error retrieving favorites: " },
    };
}

//==============================================================================
TEST (TreeListing, EveryListingGivesAllEntriesNewestFirst)
{
    for (const auto& listing : listings())
    {
        // A new tree on each pass keeps the files of one listing out of the next.
        TemporaryTree tree;
        ::testing::internal::CaptureStderr();
        // Listing comes before the test has put anything there. An empty collection is no error:
        // it prints nothing, and the folder has to exist afterwards.
        EXPECT_TRUE (listing.list().empty()) << listing.name;
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "") << listing.name;
        const auto folder = tree.root() / listing.folder;
        EXPECT_TRUE (fs::is_directory (folder)) << listing.name;

        // Names in reverse of their dates, so neither name order nor creation order passes.
        const std::vector<fs::path> newestFirst { folder / "c.json", folder / ".hidden", folder / "sub",
                                                  folder / "a.json" };
        writeFile (folder / "a.json", "{}");
        // This makes "sub" a folder. The folder itself is expected in the result but inner.json is
        // not, so listings do not descend.
        writeFile (folder / "sub" / "inner.json", "{}");
        writeFile (folder / ".hidden", "{}");
        writeFile (folder / "c.json", "{}");
        // Dating has to follow all the writes, because writing a file, or adding one to a folder,
        // sets a new modification time. It gives c.json the present time, .hidden one minute less,
        // sub two and a.json three.
        dateNewestFirst (newestFirst);
        // A link whose target is gone has no date and goes last.
        fs::create_symlink (tree.folder.path / "gone", folder / "0-dangling.json");

        auto expected = newestFirst;
        expected.push_back (folder / "0-dangling.json");
        // Vector equality checks order and completeness together: hidden files, folders and broken
        // links count as entries too.
        EXPECT_EQ (listing.list(), expected) << listing.name;
    }
}

TEST (TreeListing, AFolderThatCannotBeReadPrintsItsLineAndListsNothing)
{
    for (const auto& listing : listings())
    {
        TemporaryTree tree;
        // Only the last part of the path is blocked; for the favourites the parent folder is still
        // made normally.
        writeFile (tree.root() / listing.folder, "a file where the folder belongs");
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE (listing.list().empty()) << listing.name;
        const auto printed = ::testing::internal::GetCapturedStderr();
        // With a start position of 0, rfind can match only at the beginning, so this is a "starts
        // with" test.
        EXPECT_EQ (printed.rfind (listing.failureLine, 0), 0u) << printed;
        // The extra 1 allows for a line end. "Error retrieving tracks: " has 25 characters, so
        // more than 26 must be printed, which a bare line with its newline would not reach.
        EXPECT_GT (printed.size(), listing.failureLine.size() + 1) << "the reason follows the line";
    }
}

//==============================================================================
TEST (MappingFiles, AMappingIsWrittenCompactAndReplacedUnderItsName)
{
    TemporaryTree tree;
    const auto file = tree.root() / "mappings" / "Live Set.json";
    EXPECT_FALSE (ProjectFileManager::mappingExists ("Live Set"));

    // "channel" stands before "cc", against alphabetical order, so the byte comparison below also
    // requires that keys keep their order.
    const Json first = parseJson (R"({"master":{"channel":1,"cc":7},"tracks":[[1,2],[3]]})");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE (ProjectFileManager::saveMapping (first, "Live Set"));
    // Success is reported on stderr too, so output there does not by itself mean failure.
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Wrote mapping to file\n");
    EXPECT_EQ (readWholeFile (file), R"({"master":{"channel":1,"cc":7},"tracks":[[1,2],[3]]})");
    EXPECT_TRUE (ProjectFileManager::mappingExists ("Live Set"));

    // Shorter than the first record, so any bytes left over from the old file would spoil the
    // parse.
    const Json second = parseJson (R"({"master":null})");
    EXPECT_TRUE (ProjectFileManager::saveMapping (second, "Live Set"));
    EXPECT_EQ (parseJson (readWholeFile (file)), second);
    // Listings include hidden entries, so a leftover in this folder would show up whatever its
    // name.
    EXPECT_EQ (ProjectFileManager::listMappings(), std::vector<fs::path> { file }) << "no temporary file is left";
}

TEST (MappingFiles, ARecordThatCannotBeEncodedFailsQuietlyAndKeepsTheOldFile)
{
    TemporaryTree tree;
    ASSERT_TRUE (ProjectFileManager::saveMapping (Json::object(), "Set"));
    const auto file = tree.root() / "mappings" / "Set.json";

    // JSON has no way to write NaN, and the bytes ff and fe cannot occur in UTF-8, so each record
    // fails at encoding, one by a number and one by a string.
    Json notFinite = Json::object();
    notFinite["maps"] = Json::array ({ 1.0, std::numeric_limits<double>::quiet_NaN() });
    Json notText = Json::object();
    notText["name"] = std::string ("\xff\xfe", 2);
    for (const auto& record : { notFinite, notText })
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (ProjectFileManager::saveMapping (record, "Set"));
        // An encoding failure is told by the result alone, unlike a failed write, which also
        // prints a line.
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ (readWholeFile (file), "{}");
    }
}

TEST (MappingFiles, AFailedWriteSaysSoAndReportsFalse)
{
    TemporaryTree tree;
    // A folder that is not empty cannot be replaced by a file, so the write fails at its target
    // while the mappings folder itself is fine.
    fs::create_directories (tree.root() / "mappings" / "Busy.json" / "inside");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (ProjectFileManager::saveMapping (Json::object(), "Busy"));
    EXPECT_EQ (::testing::internal::GetCapturedStderr().rfind ("Error = ", 0), 0u);
    EXPECT_TRUE (fs::is_directory (tree.root() / "mappings" / "Busy.json" / "inside"));

    // The second obstacle is one level higher: the mappings folder cannot be made. The old folder
    // must go first, as a file cannot be written over it.
    fs::remove_all (tree.root() / "mappings");
    writeFile (tree.root() / "mappings", "not a folder");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (ProjectFileManager::saveMapping (Json::object(), "Busy"));
    EXPECT_EQ (::testing::internal::GetCapturedStderr().rfind ("Error = ", 0), 0u);
    // Asking below a path that is a file answers false.
    EXPECT_FALSE (ProjectFileManager::mappingExists ("Busy"));
}

//==============================================================================
TEST (FavoriteFiles, RemovingAFavoriteDeletesOnlyThatCollectionsFile)
{
    TemporaryTree tree;
    const auto giphy = tree.root() / "favorites" / "giphy" / "cat.json";
    const auto pexels = tree.root() / "favorites" / "pexels" / "cat.json";
    // The same name in both collections shows that the flag, not the name alone, picks the file.
    writeFile (giphy, "{}");
    writeFile (pexels, "{}");

    EXPECT_TRUE (ProjectFileManager::removeFavorite ("cat", true));
    EXPECT_FALSE (fs::exists (giphy));
    EXPECT_TRUE (fs::exists (pexels));

    ::testing::internal::CaptureStderr();
    // The file is gone now, so removing it again is a failure with a line, not a silent success.
    EXPECT_FALSE (ProjectFileManager::removeFavorite ("cat", true));
    EXPECT_EQ (::testing::internal::GetCapturedStderr().rfind ("Error removing favorite: ", 0), 0u);
}

//==============================================================================
TEST (TreeFileNames, NamesFromOutsideStayInsideTheirFolder)
{
    TemporaryTree tree;
    const auto mappings = tree.root() / "mappings";
    const auto giphy = tree.root() / "favorites" / "giphy";

    struct Case
    {
        std::string name;
        std::string fileName;
    };
    // Slashes, backslashes, the newline and the NUL each become one underscore. Dots stay when
    // other characters are present, so "../../escape" gives ".._.._escape", but a bare ".."
    // becomes "__". An empty name falls back to "Mapping". The length 14 keeps the text after the
    // NUL in the string.
    const Case cases[] {
        { "../../escape", ".._.._escape.json" },
        { "/etc/passwd", "_etc_passwd.json" },
        { "a\\b", "a_b.json" },
        { "..", "__.json" },
        { "", "Mapping.json" },
        { std::string ("line\nbreak\0end", 14), "line_break_end.json" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (ProjectFileManager::saveMapping (Json::object(), c.name)) << c.fileName;
        EXPECT_TRUE (fs::exists (mappings / c.fileName)) << c.fileName;
        // The lookup takes the raw name, so it has to turn it into a file name exactly as saving
        // does.
        EXPECT_TRUE (ProjectFileManager::mappingExists (c.name)) << c.fileName;
    }
    // The count also shows that no two of the six names ended up as the same file.
    EXPECT_EQ (ProjectFileManager::listMappings().size(), std::size (cases)) << "every file landed in mappings";
    // This is where "../../escape" would lead from the mappings folder if its dots were followed.
    EXPECT_FALSE (fs::exists (tree.documents() / "escape.json"));

    // A favourite name cannot reach a file beside or above its collection's folder.
    const auto victims = { tree.root() / "favorites" / "victim.json", tree.root() / "mappings" / "victim.json" };
    // Written after the count above, since one victim lies in mappings and would raise it to
    // seven.
    for (const auto& victim : victims)
        writeFile (victim, "keep");
    // From the giphy folder, the first two names would lead exactly to the two victims.
    for (const std::string name : { "../victim", "../../mappings/victim", "..", "." })
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (ProjectFileManager::removeFavorite (name, true)) << name;
        ::testing::internal::GetCapturedStderr();
    }
    for (const auto& victim : victims)
        EXPECT_EQ (readWholeFile (victim), "keep");
    // The test makes no giphy folder itself, so the failed removals must still leave one in place.
    EXPECT_TRUE (fs::is_directory (giphy));
}

} // namespace
} // namespace qv
