/*
 * Starts a program with posix_spawn and, on request, drains its standard error through a pipe on a
 * background thread. The spawn result is in started; running() and endsWithin() poll without
 * blocking on the child and store its wait status, which endedCleanly() then reads. The destructor
 * kills and reaps a child whose status was not collected, then joins the reader.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qv::testing {

// A program run as a child of the test, killed when the test leaves it running. With
// captureConsole, what it writes to standard error is collected for console().
class ChildProcess
{
public:
    enum class Console { inherited, captured };

    explicit ChildProcess (std::vector<std::string> arguments, Console console = Console::inherited)
    {
        int pipeEnds[2] = { -1, -1 };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        if (console == Console::captured)
        {
            // O_CLOEXEC closes both pipe ends in the child; only the copy that dup2 puts on
            // standard error stays open there.
            if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
                return;
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        // posix_spawn doesn't search PATH, so the first argument must be a path to the program.
        started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        // While the parent held its write end, the reader would never see the end of the pipe.
        if (console == Console::captured)
        {
            ::close (pipeEnds[1]);
            readEnd = pipeEnds[0];
            reader = std::thread ([this] { readConsole(); });
        }
    }

    ~ChildProcess()
    {
        // A collected status means the pid is reaped and may belong to another process, so it
        // mustn't be signalled.
        if (started && ! exitStatus.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        if (reader.joinable())
            reader.join();
        if (readEnd >= 0)
            ::close (readEnd);
    }

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    // Whether the process is still there; collects its status when it ended.
    bool running()
    {
        if (! started || exitStatus.has_value())
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exitStatus = status;
            return false;
        }
        return true;
    }

    // Polls every 20 ms, checking the child before the clock, so even a zero timeout looks once.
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

    // False until running() or endsWithin() has collected the status, and for a child ended by a
    // signal.
    bool endedCleanly() const
    {
        return exitStatus.has_value() && WIFEXITED (*exitStatus) && WEXITSTATUS (*exitStatus) == 0;
    }

    // What the process wrote to standard error so far (captured console only).
    std::string console() const
    {
        const std::lock_guard lock (consoleMutex);
        return consoleText;
    }

    pid_t processId() const noexcept { return pid; }

    bool started = false;
    std::optional<int> exitStatus;

private:
    void readConsole()
    {
        char buffer[4096];
        for (;;)
        {
            const auto got = ::read (readEnd, buffer, sizeof (buffer));
            if (got <= 0)
                return;
            // Locked only after the blocking read, so console() needn't wait for output.
            const std::lock_guard lock (consoleMutex);
            consoleText.append (buffer, static_cast<std::size_t> (got));
        }
    }

    pid_t pid = 0;
    int readEnd = -1;
    std::thread reader;
    mutable std::mutex consoleMutex;
    std::string consoleText;
};

} // namespace qv::testing
