#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/UnreadableBackup.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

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

    const auto again = keepUnreadableCopy (package, backupTime + 1h);
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (*again, *copy) << "the same content is kept once, whenever it fails again";

    const auto missing = keepUnreadableCopy (folder / "missing.qvl");
    ASSERT_FALSE (missing.has_value());
    EXPECT_NE (missing.error().find ("missing.qvl"), std::string::npos) << missing.error();
}

TEST (UnreadableBackup, AnyChangeOfContentKeepsAFurtherCopy)
{
    // Each change gives content no earlier backup holds, so it is kept beside the others.
    struct Change
    {
        const char* name;
        std::function<void (const fs::path&)> apply;
    };
    const Change changes[] = {
        { "a byte of the same length", [] (const fs::path& p) { writeFileAtomically (p / "project", "{brokeN"); } },
        { "a longer file", [] (const fs::path& p) { writeFileAtomically (p / "project", "{brokeN!"); } },
        { "an entry more", [] (const fs::path& p) { fs::create_directories (p / "shaders" / "extra"); } },
        { "a link", [] (const fs::path& p) { fs::create_symlink ("elsewhere", p / "link"); } },
        { "the link pointing elsewhere", [] (const fs::path& p) { fs::remove (p / "link"); fs::create_symlink ("other", p / "link"); } },
    };

    testing::TemporaryFolder folder;
    const auto package = folder / "Set.qvl";
    writeFileAtomically (package / "project", "{broken");
    fs::create_directories (package / "shaders");
    ASSERT_TRUE (keepUnreadableCopy (package, backupTime).has_value());

    std::set<fs::path> kept;
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        change.apply (package);
        const auto copy = keepUnreadableCopy (package, backupTime);
        ASSERT_TRUE (copy.has_value()) << copy.error();
        EXPECT_TRUE (kept.insert (*copy).second) << copy->filename();
        EXPECT_EQ (keepUnreadableCopy (package, backupTime).value(), *copy) << "and only once";
    }

    // A user's file with a backup's name but other content is no backup of it.
    const auto flat = folder / "Flat.qvl";
    writeFileAtomically (flat, "one");
    writeFileAtomically (folder / "Flat (unreadable 2026-12-16 05-10-00 UTC).qvl", "two");
    const auto flatCopy = keepUnreadableCopy (flat, backupTime);
    ASSERT_TRUE (flatCopy.has_value());
    EXPECT_EQ (flatCopy->filename(), "Flat (unreadable 2026-12-16 05-10-00 UTC)-1.qvl");
    EXPECT_EQ (readWholeFile (*flatCopy), "one");
}

} // namespace
} // namespace qv
