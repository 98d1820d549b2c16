/*
 * Starts the built standalone app as a child process on the example project, expects it to keep
 * running for three seconds and then to end within ten seconds of SIGTERM; the test exists only
 * where QV_STANDALONE_APP is defined.
 */
#include "support/ChildProcess.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qv {
namespace {

#ifdef QV_STANDALONE_APP

using ChildApp = testing::ChildProcess;

TEST (StandaloneApp, StartedOnTheExampleItStaysUpAndEndsOnSIGTERM)
{
    testing::TemporaryHome home;
    const auto example = test::sourcePath ("resources/example-projects/VJ Set.qvl");
    ASSERT_TRUE (std::filesystem::is_directory (example));

    ChildApp app ({ test::buildPath (QV_STANDALONE_APP).string(), example.string() });
    ASSERT_TRUE (app.started);
    EXPECT_FALSE (app.endsWithin (std::chrono::seconds (3))) << "the app stays up";

    ASSERT_EQ (::kill (app.processId(), SIGTERM), 0);
    EXPECT_TRUE (app.endsWithin (std::chrono::seconds (10))) << "the app ends on SIGTERM";
    ASSERT_TRUE (app.exitStatus.has_value());
    const auto status = *app.exitStatus;
    // Either ending passes: the app catches the signal and exits with 0, or the signal itself
    // terminates it.
    EXPECT_TRUE ((WIFEXITED (status) && WEXITSTATUS (status) == 0) || (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM))
        << "status " << status;
}

#endif

} // namespace
} // namespace qv
