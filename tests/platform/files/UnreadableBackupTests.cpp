#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/UnreadableBackup.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto backupTime = std::chrono::sys_days (std::chrono::year (2026) / 12 / 16) + 5h + 10min;

TEST (UnreadableBackup, AMovedFileTakesATimestampedNameWithoutOverwritingAnEarlierBackup)
{
    testing::TemporaryFolder folder;
    const auto file = folder / "globalState.json";

    writeFileAtomically (file, "first");
    const auto first = keepUnreadableFile (file, backupTime);
    writeFileAtomically (file, "second");
    const auto second = keepUnreadableFile (file, backupTime);

    EXPECT_EQ (first, folder / "globalState (unreadable 2026-12-16 05-10-00 UTC).json");
    EXPECT_EQ (second, folder / "globalState (unreadable 2026-12-16 05-10-00 UTC)-1.json");
    EXPECT_EQ (readWholeFile (first), "first");
    EXPECT_EQ (readWholeFile (second), "second");
    EXPECT_FALSE (fs::exists (file));

    EXPECT_THROW (keepUnreadableFile (file, backupTime), FileError) << "nothing left to move";
}

TEST (UnreadableBackup, ACopiedPackageKeepsEverythingItHoldsAndStillEndsInItsExtension)
{
    testing::TemporaryFolder folder;
    const auto package = folder / "Set.qvl";
    writeFileAtomically (package / "project", "{broken");
    fs::create_directories (package / "shaders");

    const auto copy = keepUnreadableCopy (package, backupTime);
    ASSERT_TRUE (copy.has_value());
    EXPECT_EQ (*copy, folder / "Set (unreadable 2026-12-16 05-10-00 UTC).qvl");
    EXPECT_EQ (readWholeFile (*copy / "project"), "{broken");
    EXPECT_TRUE (fs::is_directory (*copy / "shaders"));
    EXPECT_EQ (readWholeFile (package / "project"), "{broken") << "the original stays";

    const auto again = keepUnreadableCopy (package, backupTime);
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (again->filename(), "Set (unreadable 2026-12-16 05-10-00 UTC)-1.qvl");

    const auto missing = keepUnreadableCopy (folder / "missing.qvl");
    ASSERT_FALSE (missing.has_value());
    EXPECT_NE (missing.error().find ("missing.qvl"), std::string::npos) << missing.error();
}

} // namespace
} // namespace qv
