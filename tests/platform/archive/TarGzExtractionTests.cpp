/*
 * Unpacks small archives built in memory and checks both what arrives and what is refused. The
 * fixture gives each test a temporary folder with the archive, an empty target and a neighbouring
 * folder that must stay empty. Good archives are read back from the target, bad ones must end in
 * an ArchiveError that names the reason. The refused archives come from a table, and some bring
 * limits of their own so that small data is enough to exceed them.
 */
#include "platform/archive/TarGzExtraction.h"

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"
#include "support/UpdatePackages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qv {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// An archive written beside an empty extraction folder and an "outside" folder that nothing may
// reach.
class Extraction : public ::testing::Test
{
protected:
    Extraction()
    {
        // The two folders are siblings, so a path that climbs one level above the target and names
        // "outside" would really arrive there. An escape then leaves a trace instead of failing
        // for want of a folder.
        fs::create_directories (into);
        fs::create_directories (outside);
    }

    // Writes the entries as they are given, bad paths included, and lets any exception through to
    // the test.
    void extract (const std::vector<ArchiveEntry>& entries, const ExtractionLimits& limits = {})
    {
        writeBytes (archive, tarGz (entries));
        extractTarGz (archive, into, limits);
    }

    // Declared first because the three paths below are built from it.
    TemporaryFolder temporary;
    fs::path archive = temporary / "package.tar.gz";
    fs::path into = temporary / "into";
    fs::path outside = temporary / "outside";
};

TEST_F (Extraction, UnpacksFilesFoldersAndInnerLinksWithTheirPermissionsLessSetUserID)
{
    // The last link contains ".." and is still accepted: from App/data it leads to
    // App/data/notes.txt, which stays inside. So the target of a link counts, not the mere
    // presence of "..".
    extract ({ folder ("App/"), file ("App/run", "#!/bin/sh\n", 0755), file ("App/data/notes.txt", "hello"),
               file ("App/setuid", "x", 04755), symlink ("App/current", "data"), symlink ("App/data/self", "../data/notes.txt") });

    EXPECT_EQ (readBytes (into / "App" / "run"), "#!/bin/sh\n");
    EXPECT_EQ (readBytes (into / "App" / "current" / "notes.txt"), "hello");
    EXPECT_EQ (readBytes (into / "App" / "data" / "self"), "hello");
    struct stat info {};
    ASSERT_EQ (::stat ((into / "App" / "run").c_str(), &info), 0);
    EXPECT_NE (info.st_mode & S_IXUSR, 0u) << "the program stays executable";
    ASSERT_EQ (::stat ((into / "App" / "setuid").c_str(), &info), 0);
    // The entry was packed with mode 04755. The set-user-ID bit must be gone, while an ordinary
    // execute bit survives, as the check on "run" shows.
    EXPECT_EQ (info.st_mode & (S_ISUID | S_ISGID), 0u);
}

// The other archives come from the tests' own writer. This one comes from the system's tar, so the
// reader is not checked only against that writer's habits.
TEST_F (Extraction, ReadsAnArchiveMadeByTar)
{
    const auto source = temporary / "source";
    writeInstalledApp (source / "Quorvela", "2.0");
    ChildProcess tar ({ "/bin/tar", "-czf", archive.string(), "-C", source.string(), "Quorvela" });
    ASSERT_TRUE (tar.endsWithin (std::chrono::seconds (30)) && tar.endedCleanly());

    extractTarGz (archive, into);
    EXPECT_EQ (readBytes (into / "Quorvela" / "version.txt"), "2.0");
}

// The limits come last and have a default, so only the cases about size or number need to give
// them.
struct HostileCase
{
    const char* name;
    std::vector<ArchiveEntry> entries;
    const char* reason;
    ExtractionLimits limits = {};
};

class HostileArchive : public Extraction, public ::testing::WithParamInterface<HostileCase>
{
};

// Each hostile archive is refused with the entry and the reason, and nothing lands outside the
// folder.
TEST_P (HostileArchive, IsRefusedAndWritesNothingOutside)
{
    auto entries = GetParam().entries;
    // The cases are built before the temporary folder exists, so they cannot name its absolute
    // path. The marker is replaced here, in a copy, because the parameter itself is const.
    for (auto& entry : entries)
        if (entry.path.starts_with ("<outside>"))
            entry.path = outside.string() + entry.path.substr (std::string_view ("<outside>").size());
    try
    {
        extract (entries, GetParam().limits);
        FAIL() << "the archive was unpacked";
    }
    catch (const ArchiveError& error)
    {
        // The reason is looked for as a fragment, since the message also names the entry. An
        // exception of another type is not caught here and fails the test.
        EXPECT_NE (std::string (error.what()).find (GetParam().reason), std::string::npos) << error.what();
    }
    EXPECT_TRUE (fs::is_empty (outside));
}

const std::string twoMegabytes (2 * 1024 * 1024, 'z');
const std::string sixHundredKilobytes (600 * 1024, 'y');
// The limits are, in order, bytes for one entry, bytes in all and number of entries. Two megabytes
// stay well below the 64 allowed in all, so only the first limit can refuse them.
constexpr ExtractionLimits oneMegabyte { 1024 * 1024, 64 * 1024 * 1024, 1000 };

// In DotDot, "App/../../outside/owned" goes up from App to the target, then above it, and into the
// neighbouring folder. WritingThroughALink is refused although the link stays inside. In
// SameFileTwice, "./App//run" is the same path as "App/run" once tidied. In TooMuchInAll each file
// has 614400 bytes and is allowed alone, but together they make 1228800, more than 1048576.
INSTANTIATE_TEST_SUITE_P (Archives, HostileArchive, ::testing::Values (
    HostileCase { "AbsolutePath", { file ("<outside>/owned", "x") }, "absolute paths are not accepted" },
    HostileCase { "DotDot", { folder ("App/"), file ("App/../../outside/owned", "x") }, "\"..\" is not accepted" },
    HostileCase { "LinkToAnAbsolutePath", { symlink ("App/etc", "/etc") }, "the link points to an absolute path" },
    HostileCase { "LinkClimbingOut", { symlink ("App/up", "../../outside") }, "the link points outside the folder" },
    // Each link alone stays inside; followed through "here" (the folder itself), ".." leaves it.
    HostileCase { "ChainOfLinksLeadingOut", { symlink ("here", "."), symlink ("out", "here/..") }, "the link leads outside the folder" },
    HostileCase { "WritingThroughALink", { folder ("App/"), symlink ("inner", "App"), file ("inner/owned", "x") }, "inner/owned" },
    HostileCase { "HardLink", { file ("App/run", "x"), hardlink ("App/copy", "App/run") }, "hard links are not accepted" },
    HostileCase { "CharacterDevice", { special ("App/null", ArchiveEntry::Kind::characterDevice) }, "character devices are not accepted" },
    HostileCase { "Fifo", { special ("App/pipe", ArchiveEntry::Kind::fifo) }, "FIFOs are not accepted" },
    HostileCase { "SameFileTwice", { file ("App/run", "one"), file ("./App//run", "two") }, "an earlier entry has the same path" },
    HostileCase { "HugeEntry", { file ("App/huge", twoMegabytes) }, "larger than 1048576 bytes", oneMegabyte },
    HostileCase { "TooMuchInAll", { file ("App/a", sixHundredKilobytes), file ("App/b", sixHundredKilobytes) }, "more than 1048576 bytes",
                  { 1024 * 1024, 1024 * 1024, 1000 } },
    HostileCase { "TooManyEntries", { file ("a", ""), file ("b", ""), file ("c", ""), file ("d", "") }, "more than 3 entries",
                  { 1024, 1024, 3 } }),
    [] (const ::testing::TestParamInfo<HostileCase>& each) { return std::string (each.param.name); });

TEST_F (Extraction, AHugeEntryIsRefusedBeforeAnyOfItIsWritten)
{
    EXPECT_THROW (extract ({ file ("huge", twoMegabytes) }, oneMegabyte), ArchiveError);
    // Not even a cut-off file may be left, so the size has to be judged before the content is
    // written.
    EXPECT_FALSE (fs::exists (into / "huge"));
}

TEST_F (Extraction, WhatIsNoGzipTarArchiveIsRefused)
{
    // The second text is given its length of 16, which takes in the closing zero byte: 4 for the
    // start, 11 for the words and 1 for the zero.
    for (const std::string& bytes : { std::string ("<html>Not Found</html>"), std::string ("PK\x03\x04 a zip file", 16) })
    {
        writeBytes (archive, bytes);
        try
        {
            extractTarGz (archive, into);
            // Records the failure without leaving the test, so the second kind of bytes is still
            // tried.
            ADD_FAILURE() << "unpacked: " << bytes;
        }
        catch (const ArchiveError& error)
        {
            EXPECT_NE (std::string (error.what()).find ("not a gzip-compressed tar archive"), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace qv
