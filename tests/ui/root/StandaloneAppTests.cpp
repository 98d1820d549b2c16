#include "support/TemporaryHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace qv {
namespace {

#ifdef QV_STANDALONE_APP

// The app as a child process; killed when the test leaves it running.
struct ChildApp
{
    explicit ChildApp (std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        started = posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }

    ~ChildApp()
    {
        if (started && ! exitStatus.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    // Whether the process is still there; collects its status when it ended.
    bool running()
    {
        if (exitStatus.has_value())
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exitStatus = status;
            return false;
        }
        return true;
    }

    bool endsWithin (std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (running())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }

    pid_t pid = 0;
    bool started = false;
    std::optional<int> exitStatus;
};

TEST (StandaloneApp, StartedOnTheExampleItStaysUpAndEndsOnSIGTERM)
{
    testing::TemporaryHome home;
    const auto example = test::sourcePath ("resources/example-projects/VJ Set.qvl");
    ASSERT_TRUE (std::filesystem::is_directory (example));

    ChildApp app ({ test::buildPath (QV_STANDALONE_APP).string(), example.string() });
    ASSERT_TRUE (app.started);
    EXPECT_FALSE (app.endsWithin (std::chrono::seconds (3))) << "the app stays up";

    ASSERT_EQ (::kill (app.pid, SIGTERM), 0);
    EXPECT_TRUE (app.endsWithin (std::chrono::seconds (10))) << "the app ends on SIGTERM";
    ASSERT_TRUE (app.exitStatus.has_value());
    const auto status = *app.exitStatus;
    EXPECT_TRUE ((WIFEXITED (status) && WEXITSTATUS (status) == 0) || (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM))
        << "status " << status;
}

#endif

} // namespace
} // namespace qv
