/*
 * Checks the cache folder through lookups and moves made in a temporary home. A lookup gives a
 * path only for an acceptable name with a regular file behind it. A move either brings the
 * download in and prints where it went, or prints one error line and leaves both the source and
 * the existing entries alone.
 */
#include "CacheHome.h"
#include "platform/files/FileURL.h"

#include "platform/files/AtomicFile.h"
#include "project/ChainPresetFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::CacheHome;

// Returns everything that the work prints to stderr, so an exact comparison also shows that
// nothing else was printed.
std::string captured (const std::function<void()>& work)
{
    ::testing::internal::CaptureStderr();
    work();
    return ::testing::internal::GetCapturedStderr();
}

// Refused by lookups and moves alike: empty and dot names, names with a separator, a name starting
// with ".download-", and one with a line break.
const char* const unsafeNames[] = { "", ".", "..", "a/b", "../escape", ".download-abc123", "a\nb" };

TEST (CacheFolder, AnEntryIsFoundOnlyWhenItsFileExists)
{
    CacheHome home;
    EXPECT_EQ (ProjectFileManager::cachedFileURL ("clip.mp4"), std::nullopt);

    writeFileAtomically (home.cacheFolder() / "clip.mp4", "bytes");
    fs::create_directories (home.cacheFolder() / "folder.mp4");
    // This file and the ".download-" one below really exist, so getting no path for their names
    // shows that the name was refused, not that a file was missing.
    writeFileAtomically (home.folder.path / "Documents" / "Quorvela" / "escape", "outside");
    writeFileAtomically (home.cacheFolder() / ".download-abc123", "half");

    EXPECT_EQ (ProjectFileManager::cachedFileURL ("clip.mp4"), home.cacheFolder() / "clip.mp4");
    EXPECT_EQ (ProjectFileManager::cachedFileURL ("folder.mp4"), std::nullopt);
    for (const auto* name : unsafeNames)
        EXPECT_EQ (ProjectFileManager::cachedFileURL (name), std::nullopt) << name;
}

TEST (CacheFolder, ADownloadMovesInUnderItsNameAndNeverReplacesAnEntry)
{
    CacheHome home;
    const auto download = home.folder / "download.tmp";
    writeFileAtomically (download, "new video");
    const auto destination = home.cacheFolder() / "clip.mp4";

    EXPECT_EQ (captured ([&] { ProjectFileManager::moveIntoCache ("clip.mp4", download); }),
               "CACHED FILE " + fileURL (destination) + "\n");
    EXPECT_EQ (readWholeFile (destination), "new video");
    EXPECT_FALSE (fs::exists (download));

    // The entry now exists, so a second download must fail without overwriting it, and its own
    // file must stay where it is.
    writeFileAtomically (download, "another video");
    EXPECT_EQ (captured ([&] { ProjectFileManager::moveIntoCache ("clip.mp4", download); }), "ERROR CACHING\n");
    EXPECT_EQ (readWholeFile (destination), "new video");
    EXPECT_EQ (readWholeFile (download), "another video");
}

TEST (CacheFolder, AMoveThatCannotBeDoneIsReportedAndLeavesNoEntry)
{
    CacheHome home;
    const auto download = home.folder / "download.tmp";
    writeFileAtomically (download, "video");

    for (const auto* name : unsafeNames)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (captured ([&] { ProjectFileManager::moveIntoCache (name, download); }), "ERROR CACHING\n");
        EXPECT_TRUE (fs::exists (download));
    }
    // Here the name is fine but the source doesn't exist, so the failure comes from the move
    // itself.
    EXPECT_EQ (captured ([&] { ProjectFileManager::moveIntoCache ("clip.mp4", home.folder / "missing"); }),
               "ERROR CACHING\n");
    EXPECT_TRUE (home.cacheEntries().empty());
    EXPECT_FALSE (fs::exists (home.folder.path / "Documents" / "Quorvela" / "escape"));
}

// A rename can't cross file systems, so this download has to be copied in and its source removed.
// The test needs /dev/shm to be a different device from the cache folder and skips itself
// otherwise.
TEST (CacheFolder, ADownloadOnAnotherFileSystemIsCopiedIn)
{
    CacheHome home;
    const fs::path shm = "/dev/shm";
    struct stat homeInfo {}, shmInfo {};
    // Created first, because stat fails on a folder that doesn't exist and the test would then be
    // skipped.
    fs::create_directories (home.cacheFolder());
    if (::stat (shm.c_str(), &shmInfo) != 0 || ::stat (home.cacheFolder().c_str(), &homeInfo) != 0
        || shmInfo.st_dev == homeInfo.st_dev)
        GTEST_SKIP() << "no second file system at hand";

    const auto download = shm / ("quorvela-cache-test-" + home.folder.path.filename().string());
    writeFileAtomically (download, "far video");
    const auto output = captured ([&] { ProjectFileManager::moveIntoCache ("far.mp4", download); });

    // With a start position of 0, rfind gives 0 only if the text begins with this prefix.
    EXPECT_EQ (output.rfind ("CACHED FILE ", 0), 0u) << output;
    EXPECT_EQ (readWholeFile (home.cacheFolder() / "far.mp4"), "far video");
    EXPECT_FALSE (fs::exists (download));
    // Exactly one entry, so the copy has left no partial file beside it.
    EXPECT_EQ (home.cacheEntries(), std::vector<std::string> { "far.mp4" });
    // Clears /dev/shm if the move left the source behind. The error code overload doesn't throw
    // when the file is already gone.
    std::error_code ignored;
    fs::remove (download, ignored);
}

} // namespace
} // namespace qv
