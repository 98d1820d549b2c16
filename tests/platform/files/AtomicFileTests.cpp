/*
 * Checks that a whole-file write either replaces the target or fails with a FileError that leaves
 * the old contents alone. The tests write into a temporary folder and read the result back, and
 * two of them also count the folder's entries, which exposes a temporary file left beside the
 * target.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Counts direct children only, hidden names included, so a leftover temporary shows up even if its
// name starts with a dot.
std::size_t entriesIn (const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (folder))
        ++count;
    return count;
}

TEST (AtomicFile, WritesReplacesAndLeavesNoTemporaryBehind)
{
    testing::TemporaryFolder folder;
    const auto target = folder / "state.json";

    writeFileAtomically (target, "first");
    EXPECT_EQ (readWholeFile (target), "first");

    writeFileAtomically (target, std::string (200000, 'x'));
    EXPECT_EQ (readWholeFile (target).size(), 200000u);
    EXPECT_EQ (entriesIn (folder.path), 1u);
}

TEST (AtomicFile, CreatesMissingParentFolders)
{
    testing::TemporaryFolder folder;
    const auto target = folder.path / "a" / "b" / "c.json";
    writeFileAtomically (target, "{}");
    EXPECT_EQ (readWholeFile (target), "{}");
}

TEST (AtomicFile, AFailedReplaceReportsTheErrorAndKeepsTheOldContents)
{
    testing::TemporaryFolder folder;
    // A folder at the target path cannot be replaced by a file: the rename fails.
    const auto target = folder / "project.qvl";
    // The folder inside makes the target a non-empty directory, and its survival is checked below
    // as the old contents.
    std::filesystem::create_directories (target / "shaders");

    try
    {
        writeFileAtomically (target, "new contents");
        FAIL() << "the write should have failed";
    }
    catch (const FileError& error)
    {
        EXPECT_EQ (error.path(), target);
        EXPECT_NE (std::string (error.what()).find ("project.qvl"), std::string::npos);
    }
    EXPECT_TRUE (std::filesystem::is_directory (target / "shaders"));
    EXPECT_EQ (entriesIn (folder.path), 1u) << "the temporary file is removed";
}

TEST (AtomicFile, AParentThatIsAFileIsReported)
{
    testing::TemporaryFolder folder;
    writeFileAtomically (folder / "plain", "x");
    // "plain" is a regular file, so it can neither serve as a folder nor be created as one.
    EXPECT_THROW (writeFileAtomically (folder.path / "plain" / "child.json", "{}"), FileError);
}

TEST (AtomicFile, ReadingAMissingFileIsReported)
{
    testing::TemporaryFolder folder;
    EXPECT_THROW (readWholeFile (folder / "missing.json"), FileError);
}

} // namespace
} // namespace qv
