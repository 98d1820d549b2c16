/*
 * Pins the table of bundled examples and the lookup that turns an example's title into a project
 * path. The titles join the two halves: ExampleProjects::find takes a title and a list of folders,
 * and GlobalState::url must have a value exactly when that search succeeds in the program's own
 * folders. The search rules themselves are checked on temporary folders, so those results do not
 * depend on which projects are installed.
 */
#include "plugin/state/GlobalState.h"

#include "platform/coding/DecodingError.h"
#include "platform/files/AtomicFile.h"
#include "plugin/state/ExampleProjects.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

TEST (GlobalStateExample, TheTwelveExamplesHaveTheirRawValuesAndTitlesInOrder)
{
    struct Row
    {
        GlobalState::Example example;
        const char* rawValue;
        const char* title;
    };
    // Row order matters: row i is compared with GlobalState::examples[i], so swapping two entries
    // there fails even when every name and title is still right.
    const std::vector<Row> expected {
        { GlobalState::Example::base, "base", "VJ Set" },
        { GlobalState::Example::vjSet2, "vjSet2", "VJ Set 2" },
        { GlobalState::Example::sequencers, "sequencers", "Sequencer" },
        { GlobalState::Example::sequencerDance, "sequencerDance", "Sequencer 2" },
        { GlobalState::Example::audio, "audio", "Audio Reactive" },
        { GlobalState::Example::audio2, "audio2", "Audio Reactive 2" },
        { GlobalState::Example::audio3, "audio3", "Audio Reactive 3" },
        { GlobalState::Example::lfoSync, "lfoSync", "Synced LFOs" },
        { GlobalState::Example::feedback, "feedback", "Feedback 1" },
        { GlobalState::Example::feedback2, "feedback2", "Feedback 2" },
        { GlobalState::Example::geometric, "geometric", "Geometric" },
        { GlobalState::Example::pointCloud, "pointCloud", "3D Point Cloud" },
    };

    // Stops here on a length mismatch, because the loop uses one index for both lists.
    ASSERT_EQ (GlobalState::examples.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (GlobalState::examples[i].example, expected[i].example) << i;
        EXPECT_EQ (toJson (expected[i].example), expected[i].rawValue);
        EXPECT_EQ (fromJson<GlobalState::Example> (Json (expected[i].rawValue)), expected[i].example);
        EXPECT_EQ (GlobalState::title (expected[i].example), expected[i].title);
    }
}

TEST (GlobalStateExample, ANameOutsideTheTwelveDoesNotDecode)
{
    // Decoding takes the exact raw value: "Base" differs from "base" only in its capital, and "VJ
    // Set" is the title of that same example.
    for (const char* name : { "karaoke", "Base", "VJ Set", "" })
        EXPECT_THROW (fromJson<GlobalState::Example> (Json (name)), DecodingError) << name;
}

TEST (GlobalStateExample, AnExampleWithoutItsProjectFileHasNoURL)
{
    for (const auto& each : GlobalState::examples)
    {
        // The expected answer comes from the search itself, so the test holds with or without the
        // project files.
        const bool shipped = ExampleProjects::find (each.title, ExampleProjects::searchFolders()).has_value();
        EXPECT_EQ (GlobalState::url (each.example).has_value(), shipped) << each.title;
    }
}

TEST (GlobalStateExample, TheProjectIsTheTitledFileInTheFirstFolderThatHoldsIt)
{
    testing::TemporaryFolder installed;
    testing::TemporaryFolder sourceTree;
    writeFileAtomically (sourceTree / "VJ Set.qvl", "{}");
    writeFileAtomically (sourceTree / "Geometric.qvl", "{}");
    writeFileAtomically (installed / "Geometric.qvl", "{}");
    // The name matches but the folder is empty, so the search must look inside a folder before
    // accepting it.
    std::filesystem::create_directories (installed / "Sequencer.qvl");
    std::filesystem::create_directories (sourceTree / "Feedback 2.qvl");
    writeFileAtomically (sourceTree / "Feedback 2.qvl" / "project", "{}");
    // Order is precedence: "Geometric" lies in both folders and must come from the first, while
    // "VJ Set" is only in the second and must still be found.
    const std::vector folders { installed.path, sourceTree.path };

    EXPECT_EQ (ExampleProjects::find ("VJ Set", folders), sourceTree / "VJ Set.qvl");
    EXPECT_EQ (ExampleProjects::find ("Geometric", folders), installed / "Geometric.qvl");
    EXPECT_FALSE (ExampleProjects::find ("Sequencer", folders).has_value()) << "a folder without a project entry is no package";
    EXPECT_EQ (ExampleProjects::find ("Feedback 2", folders), sourceTree / "Feedback 2.qvl") << "a package is a folder";
    EXPECT_FALSE (ExampleProjects::find ("Feedback 1", folders).has_value());
}

TEST (GlobalStateExample, TheProgramSearchesBesideItsBinaryBeforeTheSourceTree)
{
    const auto folders = ExampleProjects::searchFolders();
    ASSERT_GE (folders.size(), 2u);
    EXPECT_EQ (folders.front().filename(), "example-projects");
    EXPECT_EQ (folders.back(), test::sourcePath ("resources/example-projects"));
}

} // namespace
} // namespace qv
