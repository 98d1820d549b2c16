/*
 * Checks how chain presets are kept as JSON files in the chains folder: listing, naming, saving,
 * reading back and changing the image of a stored file. Every test makes a
 * test::TemporaryDocuments before it touches that folder, puts its starting files in place, calls
 * a ChainPresetFiles function and then looks at the disk. Several also capture standard error,
 * because the printed lines are part of the behaviour under test. Such a capture has to start
 * before the call and be fetched after it, or the text is lost to the check.
 */
#include "PresetTestSupport.h"
#include "platform/files/FileURL.h"

#include "platform/coding/Json.h"
#include "platform/files/AtomicFile.h"
#include "project/ChainCode.h"
#include "project/ChainPresetFiles.h"
#include "project/ProjectFileManager.h"
#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::namedChain;

void writeFile (const fs::path& path, const std::string& text)
{
    // An output stream does not create missing folders, and a fresh temporary home has no chains
    // folder yet, so the parent has to be made first.
    fs::create_directories (path.parent_path());
    // The stream is an unnamed temporary that closes at the end of this statement, so callers can
    // read or date the file straight away.
    std::ofstream (path, std::ios::binary) << text;
}

// Gives the files modification dates one minute apart, the first one newest.
void dateNewestFirst (const std::vector<fs::path>& files)
{
    // One clock reading serves the whole list, so three files get dates 0, 1 and 2 minutes back.
    // Files written in quick succession could otherwise share a date, and the order newest first
    // would not be settled.
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < files.size(); ++i)
        fs::last_write_time (files[i], now - std::chrono::minutes (static_cast<int> (i)));
}

//==============================================================================
TEST (ChainPresetFiles, TheChainsFolderIsMadeInAFreshAccount)
{
    test::TemporaryDocuments documents;
    // This has to come before the call below: chainsFolder() itself makes the folder, while
    // documents.chains() only builds a path.
    EXPECT_FALSE (fs::exists (documents.chains()));
    EXPECT_EQ (ChainPresetFiles::chainsFolder(), documents.chains());
    EXPECT_TRUE (fs::is_directory (documents.chains()));
}

TEST (ChainPresetFiles, ListsEverythingNewestFirst)
{
    test::TemporaryDocuments documents;
    ::testing::internal::CaptureStderr();
    // The chains folder does not exist at this point, and listing it still has to give an empty
    // list without printing anything.
    EXPECT_TRUE (ChainPresetFiles::listSavedChains().empty());
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "");

    // The names are not in alphabetical order, so a listing sorted by name would fail. The hidden
    // file has no .json ending, which shows that listing does not filter by name.
    const std::vector<fs::path> files { documents.chains() / "b.json", documents.chains() / ".hidden",
                                        documents.chains() / "a.json" };
    for (const auto& file : files)
        writeFile (file, "{}");
    fs::create_directories (documents.chains() / "folder");
    writeFile (documents.chains() / "folder" / "inner.json", "{}");
    // Dates are set after the last write, because adding inner.json also changes the modification
    // date of the folder that holds it.
    dateNewestFirst ({ files[0], files[1], files[2], documents.chains() / "folder" });

    const std::vector<fs::path> expected { files[0], files[1], files[2], documents.chains() / "folder" };
    // The folder is listed as one entry and inner.json is not, so the listing stays on the top
    // level.
    EXPECT_EQ (ChainPresetFiles::listSavedChains(), expected);
}

TEST (ChainPresetFiles, ANewPresetTakesTheFirstFreeNameAfterItsChain)
{
    test::TemporaryDocuments documents;
    // With Glow.json and Glow-1.json taken, the search moves past both and settles on Glow-2.json.
    writeFile (documents.chains() / "Glow.json", "{}");
    writeFile (documents.chains() / "Glow-1.json", "{}");

    ::testing::internal::CaptureStderr();
    // No target file is passed, so the writer has to build the name from the title of the chain.
    const auto result = ChainPresetFiles::writeChainPreset (ChainPreset (namedChain ("Glow"), false, std::nullopt, false), std::nullopt);
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Wrote preset to file"), std::string::npos);

    const auto written = documents.chains() / "Glow-2.json";
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (*result, written) << "the writer says where the preset went";
    ASSERT_TRUE (fs::exists (written));
    for (const auto& entry : fs::directory_iterator (documents.chains()))
        EXPECT_FALSE (entry.path().filename().string().starts_with (".")) << "no temporary is left behind";
    const auto text = readWholeFile (written);
    EXPECT_NE (text.find ("\n  \"chain\""), std::string::npos) << "pretty-printed";
    EXPECT_EQ (readWholeFile (documents.chains() / "Glow.json"), "{}");

    // Suffixes never pile up.
    EXPECT_EQ (ProjectFileManager::uniqueFileURL (documents.chains() / "Glow-1.json"),
               documents.chains() / "Glow-1-1.json");
}

TEST (ChainPresetFiles, SavingOverAnExistingFileReplacesIt)
{
    test::TemporaryDocuments documents;
    const auto file = documents.chains() / "Mine.json";
    writeFile (file, "old");
    // A given file wins over the title: the chain is called Other but goes into Mine.json, and no
    // Other.json appears beside it.
    ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("Other"), true, std::nullopt, true), file);
    const auto read = ChainPresetFiles::readPresetFile (file);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->title(), "Other");
    EXPECT_TRUE (read->isLayer());
    EXPECT_EQ (read->localURL(), file);
    EXPECT_FALSE (fs::exists (documents.chains() / "Other.json"));
}

TEST (ChainPresetFiles, AFailedWriteSaysSoAndKeepsNothingHalfWritten)
{
    test::TemporaryDocuments documents;
    // The target lies under a regular file used as if it were a folder, so the write fails on the
    // path itself, whatever permissions the test runs with.
    const auto blocker = documents.folder.path / "not-a-folder";
    writeFile (blocker, "x");
    ::testing::internal::CaptureStderr();
    const auto result = ChainPresetFiles::writeChainPreset (ChainPreset (namedChain ("X"), false, std::nullopt, false), blocker / "x.json");
    EXPECT_NE (::testing::internal::GetCapturedStderr().find ("Error = "), std::string::npos);
    ASSERT_FALSE (result.has_value());
    EXPECT_FALSE (result.error().empty()) << "the failure carries its reason";
    EXPECT_EQ (readWholeFile (blocker), "x");
}

TEST (ChainPresetFiles, ChainNamesBecomeOneSafeFileName)
{
    // Slashes, backslashes and control characters each become one underscore. Dots stay when they
    // are part of a longer name, but a name that is just "." or ".." has them replaced, as those
    // mean folders. An empty name falls back to "Chain". The explicit length 12 counts the tab and
    // the line break as one character each.
    const std::pair<std::string, std::string> cases[] {
        { "Glow", "Glow" },
        { "../../etc/passwd", ".._.._etc_passwd" },
        { "a/b\\c", "a_b_c" },
        { "..", "__" },
        { ".", "_" },
        { "", "Chain" },
        { std::string ("tab\there\nnew", 12), "tab_here_new" },
        { "Nuit étoilée", "Nuit étoilée" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (ChainPresetFiles::safeFileName (name), expected) << name;

    // A long name is cut on a character boundary.
    std::string longName;
    // In UTF-8 this letter takes two bytes, so the name is 300 bytes long and has to be cut. An
    // even size after the cut means that no letter was split in half.
    for (int i = 0; i < 150; ++i)
        longName += "é";
    const auto cut = ChainPresetFiles::safeFileName (longName);
    EXPECT_LE (cut.size(), 200u);
    EXPECT_EQ (cut.size() % 2, 0u);

    // Whatever the name, the preset lands inside the chains folder.
    test::TemporaryDocuments documents;
    // The slash turns into an underscore, so "../escape" is saved as ".._escape.json" and cannot
    // climb out of the folder.
    ChainPresetFiles::saveChainPreset (ChainPreset (namedChain ("../escape"), false, std::nullopt, false),
                                       std::nullopt);
    EXPECT_TRUE (fs::exists (documents.chains() / ".._escape.json"));
    EXPECT_FALSE (fs::exists (documents.folder.path / "Documents" / "Quorvela" / "escape.json"));
}

//==============================================================================
TEST (ChainPresetFiles, SettingAnImageRewritesABareChainAsAPreset)
{
    test::TemporaryDocuments documents;
    const auto chain = namedChain ("Bare", 2);
    // Feedback is on in the chain itself, so the false expected below shows that the rewritten
    // preset does not copy the flag from its chain.
    chain->setFeedback (true);
    const auto file = documents.chains() / "Bare.json";
    writeFile (file, chain->transferText());

    ::testing::internal::CaptureStderr();
    ChainPresetFiles::setChainImage (file, "IMAGE");
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (printed.find ("Set chain image 5 file://"), std::string::npos) << printed;

    const auto record = parseJson (readWholeFile (file));
    // The comparison covers the order of the keys as well. There is no published_id, since a bare
    // chain has none to carry over.
    EXPECT_EQ (test::keysOf (record),
               (std::vector<std::string> { "chain", "locked_effects", "is_feedback", "is_layer", "image" }));
    EXPECT_EQ (record["image"], "IMAGE");
    EXPECT_EQ (record["is_feedback"], false) << "a bare chain becomes a preset with feedback off";
    EXPECT_EQ (record["chain"]["id"], chain->id().toString());
}

TEST (ChainPresetFiles, SettingAnImageKeepsAPresetsOwnFields)
{
    test::TemporaryDocuments documents;
    const auto file = documents.chains() / "P.json";
    // Both flags are on and a published id is set, so a rewrite that fell back to defaults would
    // show up in the checks below.
    ChainPreset preset (namedChain ("P"), true, std::nullopt, true);
    preset.setPublishedId ("shared");
    ChainPresetFiles::saveChainPreset (preset, file);

    ChainPresetFiles::setChainImage (file, "IMG");
    const auto read = ChainPresetFiles::readPresetFile (file);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->image(), std::optional<std::string> ("IMG"));
    EXPECT_TRUE (read->isFeedback().get());
    EXPECT_TRUE (read->isLayer());
    EXPECT_EQ (read->publishedId().get(), std::optional<std::string> ("shared"));
}

TEST (ChainPresetFiles, SettingAnImageOnAFileThatIsNeitherLeavesItAlone)
{
    test::TemporaryDocuments documents;
    const auto file = documents.chains() / "junk.json";
    // The three texts fail in different ways: one does not parse, one is an object without the
    // expected keys, and one is valid JSON but no object.
    for (const std::string& junk : { std::string ("not json"), std::string ("{\"x\": 1}"), std::string ("[]") })
    {
        writeFile (file, junk);
        ::testing::internal::CaptureStderr();
        ChainPresetFiles::setChainImage (file, "IMG");
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "") << junk;
        EXPECT_EQ (readWholeFile (file), junk);
    }
    // Setting an image changes a file that is already there; it must not create one.
    ChainPresetFiles::setChainImage (documents.chains() / "missing.json", "IMG");
    EXPECT_FALSE (fs::exists (documents.chains() / "missing.json"));
}

} // namespace
} // namespace qv
