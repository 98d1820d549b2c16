/*
 * Checks the replacement of a file or package folder by a finished sibling, and the recovery after
 * a replacement that stopped halfway. A test builds the new item under the name from
 * replacementSibling, then swaps it in either by exchange or by moving the old item aside first.
 * Recovery works from names alone: the aside name marks an old item to restore or clear, and the
 * process id in a temporary's name tells whether its writer still lives. Small "mark" files show
 * which item ended up where.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/ItemReplacement.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order. Hidden names are included, so leftovers
// are seen.
std::vector<std::string> namesIn (const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

// A package-like folder whose "mark" file says which one it is.
void makeItem (const fs::path& path, const std::string& mark)
{
    // Goes first because writing the mark also creates the item's folder.
    writeFileAtomically (path / "mark", mark);
    fs::create_directories (path / "shaders");
}

// The "file: " prefix keeps a plain file from passing for a folder with the same mark. A folder
// without a mark reads as "<nothing>", just like a missing path.
std::string markOf (const fs::path& item)
{
    std::error_code error;
    if (fs::is_regular_file (item, error))
        return "file: " + readWholeFile (item);
    return fs::exists (item / "mark") ? readWholeFile (item / "mark") : "<nothing>";
}

// A process id no process can have: one above the system's highest.
std::string deadWriter()
{
    // Stays in use when the file below cannot be opened, since extraction from a stream that
    // failed to open leaves the variable untouched.
    long highest = 4194304;
    std::ifstream ("/proc/sys/kernel/pid_max") >> highest;
    return std::to_string (highest + 1);
}

TEST (ItemReplacement, ReplacesAFolderAFileOrNothingEitherWay)
{
    struct Old
    {
        const char* name;
        std::function<void (const fs::path&)> make;
    };
    const Old olds[] = {
        { "a folder with entries", [] (const fs::path& p) { makeItem (p, "old"); } },
        { "a file", [] (const fs::path& p) { writeFileAtomically (p, "old"); } },
        { "nothing", [] (const fs::path&) {} },
    };
    // Two methods times three kinds of old item gives six runs, each in its own folder.
    for (const auto method : { SwapMethod::exchangeWhenSupported, SwapMethod::moveAside })
        for (const auto& old : olds)
        {
            SCOPED_TRACE (old.name + std::string (method == SwapMethod::moveAside ? ", moved aside" : ", exchanged"));
            testing::TemporaryFolder folder;
            const auto target = folder / "Set.qvl";
            old.make (target);

            const auto fresh = replacementSibling (target);
            EXPECT_TRUE (fresh.filename().string().starts_with (".Set.qvl." + std::to_string (::getpid()) + "-"));
            makeItem (fresh, "new");
            std::vector<ReplacementStep> steps;
            replaceWithSibling (fresh, target, [&steps] (ReplacementStep step) { steps.push_back (step); }, method);

            EXPECT_EQ (markOf (target), "new");
            EXPECT_EQ (namesIn (folder.path), std::vector<std::string> { "Set.qvl" }) << "the old item is gone";
            // The reported steps are checked only where there was an old item to replace.
            if (std::string (old.name) != "nothing")
            {
                ASSERT_FALSE (steps.empty());
                EXPECT_EQ (steps.back(), ReplacementStep::newItemInPlace);
            }
        }
}

TEST (ItemReplacement, AFailureWhileMovedAsidePutsTheOldItemBack)
{
    testing::TemporaryFolder folder;
    const auto target = folder / "Set.qvl";
    makeItem (target, "old");
    const auto fresh = replacementSibling (target);
    makeItem (fresh, "new");

    // Throws from the step callback at the moment when the old item has left the path and the new
    // one has not arrived. moveAside is requested because only a replacement that goes through
    // that step can be stopped there.
    EXPECT_THROW (replaceWithSibling (fresh, target, [] (ReplacementStep step) {
        if (step == ReplacementStep::oldItemMovedAside)
            throw std::runtime_error ("stopped");
    }, SwapMethod::moveAside), std::runtime_error);
    EXPECT_EQ (markOf (target), "old");
    EXPECT_FALSE (fs::exists (asideSibling (target)));
    EXPECT_EQ (markOf (fresh), "new") << "the new item stays for its writer to remove";
}

TEST (ItemReplacement, RecoveryPutsBackOrClearsWhatAnInterruptedReplacementLeft)
{
    struct Case
    {
        const char* name;
        bool oldAside;      // the old item under its aside name
        bool newAtPath;     // the new item at the path
        bool putBack;       // what recovery reports
        const char* atPath; // what the path holds afterwards
    };
    // With the old item aside, an empty path means the swap never finished, so the old item
    // returns. An occupied path means the new item arrived, so the old one is cleared and nothing
    // is reported as put back.
    const Case cases[] = {
        { "stopped while moved aside", true, false, true, "old" },
        { "stopped before removing the old item", true, true, false, "new" },
        { "nothing left aside", false, true, false, "new" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        testing::TemporaryFolder folder;
        const auto target = folder / "Set.qvl";
        if (row.oldAside)
            makeItem (asideSibling (target), "old");
        if (row.newAtPath)
            makeItem (target, "new");
        // A dead writer's temporaries go; a live writer's, another item's and other hidden
        // names stay.
        makeItem (folder / (".Set.qvl." + deadWriter() + "-k3j9x0ab.tmp"), "dead writer's");
        // Carries the id of this running process, so recovery must take its writer for alive.
        const auto live = replacementSibling (target);
        makeItem (live, "live writer's");
        makeItem (folder / ".Set.qvl.k3j9x0ab.tmp", "no writer named");
        makeItem (asideSibling (folder / "Other.qvl"), "another item's");

        const auto result = recoverReplacement (target);
        // Stops the test here on failure, since the next line dereferences the result.
        ASSERT_TRUE (result) << result.error();
        EXPECT_EQ (*result, row.putBack);
        EXPECT_EQ (markOf (target), row.atPath);
        std::vector<std::string> kept { ".Other.qvl.being-replaced", ".Set.qvl.k3j9x0ab.tmp", live.filename().string(), "Set.qvl" };
        // The live temporary's name is known only at run time, so the expected list is sorted the
        // same way as namesIn sorts.
        std::sort (kept.begin(), kept.end());
        EXPECT_EQ (namesIn (folder.path), kept);
    }
}

TEST (ItemReplacement, RecoveringAFolderTakesEachItemLeftAside)
{
    testing::TemporaryFolder folder;
    makeItem (asideSibling (folder / "A.qvl"), "A");
    makeItem (asideSibling (folder / "B.qvl"), "B");
    makeItem (folder / "B.qvl", "new B");
    makeItem (folder / (".C.qvl." + deadWriter() + "-k3j9x0ab.tmp"), "C");

    // A has only its aside copy and is put back. B has both, so the aside copy is removed and "new
    // B" stays. C has only a dead writer's temporary, which goes without being reported.
    const auto recovery = recoverReplacementsIn (folder.path);
    EXPECT_EQ (recovery.putBack, std::vector<fs::path> { folder / "A.qvl" });
    EXPECT_TRUE (recovery.failures.empty());
    EXPECT_EQ (namesIn (folder.path), (std::vector<std::string> { "A.qvl", "B.qvl" }));
    EXPECT_EQ (markOf (folder / "A.qvl"), "A");
    EXPECT_EQ (markOf (folder / "B.qvl"), "new B");

    // A folder that does not exist gives an empty result rather than a failure.
    const auto none = recoverReplacementsIn (folder / "missing");
    EXPECT_TRUE (none.putBack.empty());
    EXPECT_TRUE (none.failures.empty());
}

} // namespace
} // namespace qv
