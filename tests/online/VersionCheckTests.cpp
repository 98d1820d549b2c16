/*
 * Checks the comparison of dotted version numbers through both of its results: the answer it
 * returns and the steps it prints to stderr. The table tests capture stderr around a single call,
 * split it into lines and compare either the last line or the whole list. The printed form of
 * numbers, on which those lines depend, has a test of its own, and the last test ties the default
 * running version to the build. GoogleTest allows one stderr capture at a time, so each must be
 * fetched before the next begins.
 */
#include "online/VersionCheck.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Keeps only lines that end in a newline: "a\nb" gives just "a", so output that lacks its final
// newline fails the comparison. Empty lines are kept.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find ('\n'); end != std::string::npos; end = text.find ('\n', start))
    {
        lines.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST (VersionCheck, ComponentsCompareAsNumbersFromTheLeft)
{
    struct Case
    {
        const char* running;
        const char* remote;
        bool newer;
    };
    // The first pair that differs decides, and a missing component counts as 0. For "1.9" against
    // "1.10" the 1s are equal and 10 is more than 9, so the remote is newer. For "2.0.2" against
    // "2.0.3-beta" the last part does not read as a number, so 0 stands against 2 and the remote
    // is not newer.
    const Case cases[] = {
        { "2.0.1", "2.0.1", false },
        { "2.0.1", "2.0.2", true },
        { "2.0.1", "2.1", true },
        { "2.0.1", "2.0", false },
        { "2.0.1", "1.9.9", false },
        { "1.9", "1.10", true },
        { "1.2", "1.2.0", false },
        { "1.2.0", "1.2.0.1", true },
        // Text that does not read wholly as a number counts as 0.
        { "1.0", "", false },
        { "1.0", "abc", false },
        { "0.0", "abc", false },
        { "1.0", " 2.0", false },
        { "1.0", "2.0 ", true },   // only the last component carries the space
        { "2", "2 .1", false },    // "2 " does not read: 0 against 2
        { "2.0.2", "2.0.3-beta", false },
        { "2.0.0", "2.0.3-beta", false },
        { "1..1", "1.0.2", true },  // an empty component is 0
        { "1.0", "1,5", false },    // the C locale: a comma ends no number
        // A running version that is no number makes every positive remote newer.
        { "\u26a0\ufe0f", "0.0.1", true },
        { "\u26a0\ufe0f", "0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.running) + " against '" + c.remote + "'");
        ::testing::internal::CaptureStderr();
        const bool newer = isRemoteVersionNewer (c.remote, c.running);
        // Fetching the text also ends the capture, so a failure reported by the checks below
        // reaches the real stderr.
        const auto lines = linesOf (::testing::internal::GetCapturedStderr());
        EXPECT_EQ (newer, c.newer);
        // Stops here when nothing was printed, because back on an empty list is undefined.
        ASSERT_FALSE (lines.empty());
        EXPECT_EQ (lines.back(), std::string ("COMPARING VERSION, NEWER ") + (c.newer ? "true" : "false"));
    }
}

TEST (VersionCheck, EveryStepIsPrinted)
{
    struct Case
    {
        const char* running;
        const char* remote;
        std::vector<std::string> lines;
    };
    // The printed steps stop at the first difference: "2.0.1" against "2.1" is decided at 0
    // against 1, so the third component has no line. Equal versions run through the longer list,
    // with 0 filled in for the shorter. An empty remote is a list with one empty text, and quotes
    // inside a component are escaped.
    const Case cases[] = {
        { "2.0.1", "2.1",
          { "COMPARING VERSION CURRENT: [\"2\", \"0\", \"1\"] with [\"2\", \"1\"]",
            "COMPARING VERSION CURRENT: 2.0 with 2.0",
            "COMPARING VERSION CURRENT: 0.0 with 1.0",
            "YES THE REMOTE IS NEWER \u2013 0.0 with 1.0",
            "Remote version is newer.",
            "COMPARING VERSION, NEWER true" } },
        { "1.2", "1.2.0",
          { "COMPARING VERSION CURRENT: [\"1\", \"2\"] with [\"1\", \"2\", \"0\"]",
            "COMPARING VERSION CURRENT: 1.0 with 1.0",
            "COMPARING VERSION CURRENT: 2.0 with 2.0",
            "COMPARING VERSION CURRENT: 0.0 with 0.0",
            "Current version is up-to-date or newer.",
            "COMPARING VERSION, NEWER false" } },
        { "3", "",
          { "COMPARING VERSION CURRENT: [\"3\"] with [\"\"]",
            "COMPARING VERSION CURRENT: 3.0 with 0.0",
            "Current version is up-to-date or newer.",
            "COMPARING VERSION, NEWER false" } },
        { "1", "0.5.\"x\"",
          { "COMPARING VERSION CURRENT: [\"1\"] with [\"0\", \"5\", \"\\\"x\\\"\"]",
            "COMPARING VERSION CURRENT: 1.0 with 0.0",
            "Current version is up-to-date or newer.",
            "COMPARING VERSION, NEWER false" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.running) + " against " + c.remote);
        ::testing::internal::CaptureStderr();
        isRemoteVersionNewer (c.remote, c.running);
        EXPECT_EQ (linesOf (::testing::internal::GetCapturedStderr()), c.lines);
    }
}

TEST (VersionCheck, NumbersPrintAsDoubles)
{
    // Whole numbers keep a ".0". The pairs at the edges fix where the exponent form begins: 1e15
    // is still written out and 1e16 is not, 0.0001 is and 0.00001 is not.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0.0" }, { 1.0, "1.0" }, { 10.0, "10.0" }, { 0.5, "0.5" }, { 2.25, "2.25" },
        { 1e15, "1000000000000000.0" }, { 1e16, "1e+16" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (consoleNumber (value), text);
}

TEST (VersionCheck, TheRunningVersionIsTheBuildsOwn)
{
    const auto running = std::string (runningVersion());
    EXPECT_EQ (running, QV_PROJECT_VERSION);

    ::testing::internal::CaptureStderr();
    // Without a second argument the remote is compared with the running version, so the build's
    // own version must not count as newer than itself.
    EXPECT_FALSE (isRemoteVersionNewer (running));
    EXPECT_TRUE (isRemoteVersionNewer ("100000"));
    ::testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace qv
