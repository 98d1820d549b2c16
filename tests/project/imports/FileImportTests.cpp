/*
 * Checks how outside files are copied, and texts written, into the folder that a FolderKind
 * selects, and how the open panel passes on a choice. The two ways of storing differ on a name
 * that is taken: a copy moves on to a free name, while a text replaces the old file. Both return
 * an optional path that is empty on failure, with a line on stderr. Tests compare whole folder
 * listings besides the expected file, so that stray copies are noticed.
 */
#include "ImportTestSupport.h"

#include "audio/MediaPlayer.h"
#include "project/AudioFileImport.h"
#include "project/FilePanel.h"
#include "project/ProjectFileManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::contentsOf;
using test::TemporaryHome;
using test::writeFile;

// Gives the names directly inside the folder, hidden ones included. The folder must exist, because
// the iterator throws otherwise.
std::vector<fs::path> entriesOf (const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator (folder))
        entries.push_back (entry.path().filename());
    // Directory iteration has no defined order, so the names are sorted to compare with a fixed
    // list.
    std::sort (entries.begin(), entries.end());
    return entries;
}

//==============================================================================
TEST (FileImport, CopiesTheFileIntoTheKindsFolderUnderItsOwnName)
{
    TemporaryHome home;
    // The source lies below the home but outside the root, so the import has to make a real copy.
    const auto source = home.folder / "picked" / "song.wav";
    writeFile (source, "audio bytes");

    ::testing::internal::CaptureStderr();
    const auto imported = ProjectFileManager::copyIntoFolder (source, FolderKind::music);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");

    // An assertion that stops the test, because the lines below read the optional's value.
    ASSERT_TRUE (imported.has_value());
    EXPECT_EQ (*imported, home.root() / "music" / "song.wav");
    EXPECT_EQ (contentsOf (*imported), "audio bytes");
    // The source is still there with its bytes: an import copies and does not move.
    EXPECT_EQ (contentsOf (source), "audio bytes");
    // No temporary copy is left beside it.
    EXPECT_EQ (entriesOf (home.root() / "music"), std::vector<fs::path> { "song.wav" });
}

TEST (FileImport, AnotherFileOfTheSameNameIsKeptAndTheImportTakesAFreeName)
{
    TemporaryHome home;
    const auto music = home.root() / "music";
    // The name is taken before either import begins.
    writeFile (music / "song.wav", "the first song");
    writeFile (home.folder / "a" / "song.wav", "a second song");
    writeFile (home.folder / "b" / "song.wav", "a third song");

    const auto second = ProjectFileManager::copyIntoFolder (home.folder / "a" / "song.wav", FolderKind::music);
    // Both song.wav and song-1.wav are taken by now, so the number goes up to 2.
    const auto third = ProjectFileManager::copyIntoFolder (home.folder / "b" / "song.wav", FolderKind::music);

    ASSERT_TRUE (second.has_value());
    ASSERT_TRUE (third.has_value());
    EXPECT_EQ (*second, music / "song-1.wav");
    EXPECT_EQ (*third, music / "song-2.wav");
    EXPECT_EQ (contentsOf (music / "song.wav"), "the first song");
    EXPECT_EQ (contentsOf (*second), "a second song");
    EXPECT_EQ (contentsOf (*third), "a third song");
    // The hyphen sorts before the dot, which puts song-1.wav and song-2.wav ahead of song.wav.
    EXPECT_EQ (entriesOf (music), (std::vector<fs::path> { "song-1.wav", "song-2.wav", "song.wav" }));
}

TEST (FileImport, AFileAlreadyInTheFolderIsUsedInPlace)
{
    TemporaryHome home;
    const auto music = home.root() / "music";
    writeFile (music / "song.wav", "already imported");

    // Picked from the folder itself, also through a path that is spelled differently.
    for (const auto& picked : { music / "song.wav", music / "." / "song.wav", home.folder / "Documents" / ".." /
                                    "Documents" / "Quorvela" / "music" / "song.wav" })
    {
        // Comparing path texts would miss the second and third spelling and make a copy named
        // song-1.wav, so the import has to recognise the file itself.
        const auto imported = ProjectFileManager::copyIntoFolder (picked, FolderKind::music);
        ASSERT_TRUE (imported.has_value()) << picked;
        // Asks whether both paths reach one file, which leaves open how the returned path is
        // spelled.
        EXPECT_TRUE (fs::equivalent (*imported, music / "song.wav")) << picked;
        EXPECT_EQ (contentsOf (music / "song.wav"), "already imported");
    }
    EXPECT_EQ (entriesOf (music), std::vector<fs::path> { "song.wav" });
}

TEST (FileImport, AFailedImportPrintsItsLineAndLosesNothing)
{
    struct Case
    {
        // Only labels the messages of a failed check.
        const char* name;
        // Makes the source to import, beside a file of the same name already in the folder.
        std::function<fs::path (const TemporaryHome&)> source;
        std::string fileName;
    };
    // The first source never exists; the second exists but is a folder with a file-like name. Both
    // end in song.wav, so they meet the old file of that name.
    const std::vector<Case> cases {
        { "missing source", [] (const TemporaryHome& home) { return home.folder / "gone" / "song.wav"; }, "song.wav" },
        { "a folder, not a file", [] (const TemporaryHome& home)
          {
              fs::create_directories (home.folder / "picked" / "song.wav");
              return home.folder / "picked" / "song.wav";
          }, "song.wav" },
    };
    for (const auto& each : cases)
    {
        TemporaryHome home;
        const auto music = home.root() / "music";
        // The old file is in place before the import, so a failed copy would have something to
        // damage.
        writeFile (music / each.fileName, "the old file");
        const auto source = each.source (home);

        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (ProjectFileManager::copyIntoFolder (source, FolderKind::music).has_value()) << each.name;
        const auto printed = ::testing::internal::GetCapturedStderr();

        // The line names the full source path, so the user can tell which pick failed.
        EXPECT_TRUE (printed.starts_with ("Cannot copy item at " + source.string() + " to ")) << each.name << printed;
        // Only the folder is looked for, because song.wav is taken and the target name is left
        // open here.
        EXPECT_NE (printed.find (music.string()), std::string::npos) << each.name << printed;
        EXPECT_EQ (contentsOf (music / each.fileName), "the old file") << each.name;
        // Neither a partly written copy nor an empty song-1.wav may remain.
        EXPECT_EQ (entriesOf (music), std::vector<fs::path> { each.fileName }) << each.name;
    }
}

TEST (FileImport, AFolderThatCannotBeMadeFailsWithTheLine)
{
    TemporaryHome home;
    // A file with the folder's name stops the folder from being created, while the source is an
    // ordinary readable file.
    writeFile (home.root() / "music", "a file where the folder belongs");
    writeFile (home.folder / "song.wav", "audio");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (ProjectFileManager::copyIntoFolder (home.folder / "song.wav", FolderKind::music).has_value());
    const auto printed = ::testing::internal::GetCapturedStderr();
    // Here no song.wav is in the way, so the whole target path is known and the check runs up to
    // the colon before the reason.
    EXPECT_TRUE (printed.starts_with ("Cannot copy item at " + (home.folder / "song.wav").string() + " to "
                                      + (home.root() / "music" / "song.wav").string() + ": "))
        << printed;
    EXPECT_EQ (contentsOf (home.root() / "music"), "a file where the folder belongs");
}

//==============================================================================
// A panel that keeps the request and answers when the test says.
class FakeFilePanel final : public FilePanel
{
public:
    // Returns without answering, as a panel waiting for its user does. There is one slot, so a
    // second request before the answer would replace the first completion.
    void presentOpen (const FilePanelOptions& options, Completion completion) override
    {
        openOptions.push_back (options);
        pending = std::move (completion);
    }

    // Counts the request and drops its completion, so a save through this panel is never answered.
    void presentSave (const FilePanelOptions&, Completion) override { ++saveRequests; }

    // Needs an earlier presentOpen, and serves one request only, because the completion is moved
    // out. An empty optional stands for cancelling.
    void answer (std::optional<fs::path> chosen)
    {
        // Moved to a local first, so that a completion which opens the panel again can store a new
        // request without replacing the one that is running.
        auto completion = std::move (pending);
        completion (std::move (chosen));
    }

    std::vector<FilePanelOptions> openOptions;
    Completion pending;
    int saveRequests = 0;
};

TEST (OpenPanel, OffersTheTypesAndHandsOnlyAConfirmedChoiceToTheHandler)
{
    struct Case
    {
        const char* name;
        std::optional<fs::path> answer;
        // What the handler should have received: one path after a confirmed choice, nothing after
        // a cancel.
        std::vector<fs::path> picked;
    };
    const std::vector<Case> cases {
        { "confirmed", fs::path ("/music/song.wav"), { "/music/song.wav" } },
        { "cancelled", std::nullopt, {} },
    };
    for (const auto& each : cases)
    {
        FakeFilePanel panel;
        // The handler keeps a reference to this vector, so it must still be alive when the panel
        // answers.
        std::vector<fs::path> picked;
        ProjectFileManager::presentOpenPanel (panel, { FileContentType::audio },
                                              [&] (const fs::path& file) { picked.push_back (file); });

        // Stops the test if there is no request, since the next line reads the first one.
        ASSERT_EQ (panel.openOptions.size(), 1u) << each.name;
        EXPECT_EQ (panel.openOptions[0].types, std::vector<FileContentType> { FileContentType::audio });
        EXPECT_EQ (panel.saveRequests, 0);
        EXPECT_TRUE (picked.empty()) << "nothing is picked before the user answers";

        // The chosen path need not exist, because the request only hands it on and copies nothing.
        panel.answer (each.answer);
        EXPECT_EQ (picked, each.picked) << each.name;
    }
}

TEST (FileImport, AnAudioFileThatCannotBeCopiedLeavesThePlayersClipAsItWas)
{
    TemporaryHome home;
    writeFile (home.root() / "music", "a file where the folder belongs");
    writeFile (home.folder / "song.wav", "audio");
    const auto player = std::make_shared<MediaPlayer>();

    ::testing::internal::CaptureStderr();
    // The source is readable and the target folder is blocked; in the next call the source is
    // missing as well.
    EXPECT_FALSE (copyAudioFile (*player, home.folder / "song.wav"));
    EXPECT_FALSE (copyAudioFile (*player, home.folder / "missing.wav"));
    ::testing::internal::GetCapturedStderr();
    // The clip is still null after both failures, so a failed copy gives the player nothing to
    // load.
    EXPECT_EQ (player->audioClip().get(), nullptr);
}

//==============================================================================
TEST (TextFile, IsWrittenIntoTheKindsFolderAndReplacesAFileOfThatName)
{
    TemporaryHome home;
    const auto first = ProjectFileManager::writeTextFile ("first", "notes.txt", FolderKind::shaders);
    // The same name again, now with a character that takes two bytes in UTF-8.
    const auto second = ProjectFileManager::writeTextFile ("second \xc3\xa9", "notes.txt", FolderKind::shaders);

    ASSERT_TRUE (first.has_value());
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (*first, home.root() / "shaders" / "notes.txt");
    // The same path comes back, so there is no numbered notes-1.txt as there would be for an
    // import.
    EXPECT_EQ (*second, *first);
    EXPECT_EQ (contentsOf (*second), "second \xc3\xa9");
    // The atomic write leaves no temporary sibling behind.
    EXPECT_EQ (entriesOf (home.root() / "shaders"), std::vector<fs::path> { "notes.txt" });
}

TEST (TextFile, ANameFromOutsideStaysOneFileInsideTheFolder)
{
    // Covers climbing and absolute paths, the two dot names, no name, a NUL inside (the length 8
    // keeps what follows it) and 300 characters, more than the 255 that common file systems allow
    // in a name.
    const std::vector<std::string> names {
        "../../x", "/etc/passwd", "a/b", "..", ".", "", std::string ("nul\0name", 8), "back\\slash",
        std::string (300, 'n'),
    };
    for (const auto& name : names)
    {
        TemporaryHome home;
        const auto written = ProjectFileManager::writeTextFile ("text", name, FolderKind::shaders);
        // Odd names are adapted, not refused, so each of them must give a file.
        ASSERT_TRUE (written.has_value()) << name;
        EXPECT_EQ (written->parent_path(), home.root() / "shaders") << name;
        // The parent check alone would let the dot names through: the parent path of "shaders/.."
        // is still "shaders".
        EXPECT_NE (written->filename(), "..");
        EXPECT_NE (written->filename(), ".");
        EXPECT_EQ (contentsOf (*written), "text");
        // Lists the whole home, so a file written in another folder of it would be found as well.
        EXPECT_EQ (home.allFiles(), std::set<std::string> { written->lexically_relative (home.folder.path).string() })
            << name;
    }
}

TEST (TextFile, AWriteThatFailsPrintsTheLineAndGivesNone)
{
    TemporaryHome home;
    // A folder with something inside cannot be replaced by a file, so the write has to fail at its
    // last step or before.
    fs::create_directories (home.root() / "shaders" / "taken.txt" / "inside");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (ProjectFileManager::writeTextFile ("text", "taken.txt", FolderKind::shaders).has_value());
    EXPECT_TRUE (::testing::internal::GetCapturedStderr().starts_with ("ERROR WRITING TO FILE"));
    EXPECT_TRUE (fs::is_directory (home.root() / "shaders" / "taken.txt" / "inside"));
}

} // namespace
} // namespace qv
