/*
 * Checks where the project's folders lie on disk and how names within them are chosen. Each test
 * works in a temporary documents folder, asks ProjectFileManager for a path, and then looks at the
 * file system to see what was made or left alone. Failures come back as a result with a reason, so
 * several tests put a file where a folder belongs to provoke one. The later tests cover free file
 * names, finding the autosave and removing it.
 */
#include "TreeTestSupport.h"

#include "platform/files/AtomicFile.h"
#include "project/ProjectFileManager.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <regex>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::TemporaryTree;
using test::writeFile;

//==============================================================================
TEST (FolderTree, EveryKindIsMadeUnderQuorvelaByItsOwnName)
{
    // Must be in the order of the enumeration, because the loop below compares each kind's numeric
    // value with its index here.
    const std::pair<FolderKind, const char*> expected[] {
        { FolderKind::projects, "projects" },     { FolderKind::groups, "groups" },
        { FolderKind::recordings, "recordings" }, { FolderKind::music, "music" },
        { FolderKind::video, "video" },           { FolderKind::cache, "cache" },
        { FolderKind::tracks, "tracks" },         { FolderKind::chains, "chains" },
        { FolderKind::vortelle, "vortelle" },     { FolderKind::favorites, "favorites" },
        { FolderKind::mappings, "mappings" },     { FolderKind::projectTmp, "projectTmp" },
        { FolderKind::shaders, "shaders" },       { FolderKind::shadersTemp, "shadersTemp" },
    };
    // Stops the test if a kind is added to only one of the two lists, before the loop could read
    // past the end of this array.
    ASSERT_EQ (std::size (expected), folderKinds.size());

    TemporaryTree tree;
    for (std::size_t i = 0; i < folderKinds.size(); ++i)
    {
        const auto [kind, name] = expected[i];
        EXPECT_EQ (static_cast<std::size_t> (kind), i) << name;
        EXPECT_EQ (folderName (kind), name);

        const auto folder = ProjectFileManager::urlForKind (kind);
        ASSERT_TRUE (folder.has_value()) << folder.error();
        EXPECT_EQ (*folder, tree.root() / name);
        EXPECT_TRUE (fs::is_directory (*folder)) << name;
    }
}

// The root is "Vortelle" only when two things hold together: the kind is the vortelle one and the
// identifier contains that word with its capital. Any other combination gives "Quorvela".
TEST (FolderTree, OnlyTheVortelleKindFollowsAVortelleIdentifier)
{
    struct Case
    {
        bool vortelleKind;
        std::optional<std::string_view> identifier;
        std::string_view root;
    };
    const Case cases[] {
        { true, "com.tessellumstudio.quorvela", "Quorvela" },
        { true, "com.example.Vortelle", "Vortelle" },
        { false, "com.example.Vortelle", "Quorvela" },
        { true, "com.example.vortelle", "Quorvela" }, // the match is case-sensitive
        { true, std::nullopt, "Quorvela" },           // a missing identifier counts as "Unknown"
    };
    for (const auto& c : cases)
        EXPECT_EQ (ProjectFileManager::rootFolderName (c.vortelleKind, c.identifier), c.root)
            << c.vortelleKind << " " << c.identifier.value_or ("none");
}

// The constant in the code repeats a value from the plugin's build script. Reading the script here
// makes the test fail when one is changed without the other.
TEST (FolderTree, TheIdentifierIsThePluginsBundleIdentifier)
{
    const auto build = readWholeFile (test::sourcePath ("Quorvela_AuV3/plugin/host/CMakeLists.txt"));
    std::smatch match;
    // An assertion and not an expectation, since match[1] has a value only after a match. It is
    // the text between the quotes after BUNDLE_ID.
    ASSERT_TRUE (std::regex_search (build, match, std::regex ("BUNDLE_ID\\s+\"([^\"]+)\"")));
    EXPECT_EQ (match[1].str(), ProjectFileManager::bundleIdentifier);
}

TEST (FolderTree, FoldersAreMadeWithTheirParentsOnEveryCall)
{
    TemporaryTree tree;
    ::qv::testing::ScopedEnvironment nested;
    const auto documents = tree.folder.path / "deep" / "er" / "Documents";
    // From here on the documents folder is one whose parents "deep" and "er" do not exist yet, so
    // the first call has to make the whole path.
    nested.set ("XDG_DOCUMENTS_DIR", documents.string());

    ASSERT_EQ (ProjectFileManager::urlForKind (FolderKind::mappings).value(), documents / "Quorvela" / "mappings");
    // Removes everything the first call made. The second call must build it again, so a folder
    // cannot be remembered as made.
    fs::remove_all (tree.folder.path / "deep");
    EXPECT_TRUE (fs::is_directory (ProjectFileManager::urlForKind (FolderKind::mappings).value()));

    // The flag picks the subfolder, true for giphy and false for pexels, both below the ordinary
    // favorites folder.
    EXPECT_EQ (ProjectFileManager::favoritesFolder (true).value(), documents / "Quorvela" / "favorites" / "giphy");
    EXPECT_EQ (ProjectFileManager::favoritesFolder (false).value(), documents / "Quorvela" / "favorites" / "pexels");
    EXPECT_TRUE (fs::is_directory (documents / "Quorvela" / "favorites" / "pexels"));
}

TEST (FolderTree, AFolderThatCannotBeMadeIsAFailureWithItsReason)
{
    TemporaryTree tree;
    // A plain file now has the folder's name, so the directory cannot be made. The error has to
    // include this path.
    writeFile (tree.root() / "cache", "a file where the folder belongs");
    const auto cache = ProjectFileManager::urlForKind (FolderKind::cache);
    EXPECT_FALSE (cache.has_value());
    EXPECT_NE (cache.error().find ((tree.root() / "cache").string()), std::string::npos) << cache.error();

    fs::remove_all (tree.documents());
    // With a file in place of the documents folder nothing below it can be made, so every kind
    // must fail, not just the one blocked above.
    writeFile (tree.documents(), "Documents itself is a file");
    for (const auto& kind : folderKinds)
        EXPECT_FALSE (ProjectFileManager::urlForKind (kind.kind).has_value()) << kind.folderName;
    const auto favorites = ProjectFileManager::favoritesFolder (true);
    EXPECT_FALSE (favorites.has_value());
    EXPECT_FALSE (favorites.error().empty());
}

//==============================================================================
TEST (FolderTree, UniqueNamesTakeTheFirstFreeNumberFromOne)
{
    struct Case
    {
        std::vector<std::string> existing;
        std::string wanted;
        std::string expected;
    };
    const Case cases[] {
        { {}, "a.json", "a.json" },
        { { "a.json" }, "a.json", "a-1.json" },
        { { "a.json", "a-1.json" }, "a.json", "a-2.json" },
        { { "a.json", "a-2.json" }, "a.json", "a-1.json" },
        { { "a-1.json" }, "a-1.json", "a-1-1.json" },           // built from the given name, never a-2
        { { "archive.tar.gz" }, "archive.tar.gz", "archive.tar-1.gz" },
        { { "v1.2.preset.json", "v1.2.preset-1.json" }, "v1.2.preset.json", "v1.2.preset-2.json" },
        { { "README" }, "README", "README-1" },                 // no extension, no trailing dot
        { { ".hidden" }, ".hidden", ".hidden-1" },
        { { "Current Project.qvl/" }, "Current Project.qvl", "Current Project-1.qvl" }, // a folder counts
    };
    for (const auto& c : cases)
    {
        TemporaryTree tree;
        const auto folder = tree.root() / "projects";
        fs::create_directories (folder);
        for (const auto& name : c.existing)
        {
            // A trailing slash in the table marks an entry to be made as a directory; the others
            // become small files.
            if (name.ends_with ('/'))
                fs::create_directories (folder / name);
            else
                writeFile (folder / name, "x");
        }
        EXPECT_EQ (ProjectFileManager::uniqueFileURL (folder / c.wanted), folder / c.expected) << c.wanted;
    }
}

TEST (FolderTree, ADanglingLinkStillTakesItsName)
{
    TemporaryTree tree;
    const auto folder = tree.root() / "chains";
    fs::create_directories (folder);
    // The link's target does not exist. A check that follows links, as fs::exists does, would call
    // the name free, so the link itself has to be looked at.
    fs::create_symlink (tree.folder.path / "gone", folder / "Glow.json");
    EXPECT_EQ (ProjectFileManager::uniqueFileURL (folder / "Glow.json"), folder / "Glow-1.json");
}

//==============================================================================
TEST (FolderTree, TheLatestAutosaveIsFoundByItsName)
{
    TemporaryTree tree;
    ::testing::internal::CaptureStderr();
    // Having no autosave is an ordinary state, so it gives nullopt and writes nothing.
    EXPECT_EQ (ProjectFileManager::latestTempProjectURL(), std::nullopt);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");

    // What a write interrupted by a crash leaves beside it is no autosave, whatever the order
    // the folder lists them in.
    writeFile (tree.root() / "projectTmp" / ".Current Project.qvl.k3j9x0ab.tmp" / "project", "{}");
    // A package with the right extension and content but another name is not taken for the
    // autosave either.
    writeFile (tree.root() / "projectTmp" / "A.qvl" / "project", "{}");
    EXPECT_EQ (ProjectFileManager::latestTempProjectURL(), std::nullopt);

    const auto package = tree.root() / "projectTmp" / "Current Project.qvl";
    writeFile (package / "project", "{}");
    // Found by its exact name while the leftover and the other package still lie beside it.
    EXPECT_EQ (ProjectFileManager::latestTempProjectURL(), package);

    // With a file in the folder's place the search itself fails. The answer is still nullopt, but
    // this time a line is written.
    fs::remove_all (tree.root() / "projectTmp");
    writeFile (tree.root() / "projectTmp", "not a folder");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ (ProjectFileManager::latestTempProjectURL(), std::nullopt);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "No tmp project\n");
}

TEST (FolderTree, QuietRemovalTakesWholePackagesAndIgnoresWhatIsGone)
{
    TemporaryTree tree;
    const auto package = tree.root() / "projectTmp" / "Current Project.qvl";
    writeFile (package / "project", "{}");
    fs::create_directories (package / "shaders");

    ::testing::internal::CaptureStderr();
    ProjectFileManager::removeItemQuietly (package);
    // The second call finds nothing to remove and must stay as silent as the first.
    ProjectFileManager::removeItemQuietly (package);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE (fs::exists (package));
    // Only the package goes; the folder that held it stays.
    EXPECT_TRUE (fs::is_directory (tree.root() / "projectTmp"));
}

} // namespace
} // namespace qv
