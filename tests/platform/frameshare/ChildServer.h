#pragma once

#include "platform/frameshare/FrameShareServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// A frame server in a forked process: it starts, publishes one frame, reports "<id>\n<name>\n"
// through a pipe and waits to be killed. Killed with SIGKILL when the test ends, if not before.
class ChildServer
{
public:
    ChildServer (const std::string& requestedName, std::uint32_t width, std::uint32_t height,
                 const std::vector<std::uint8_t>& pixels)
    {
        int ends[2];
        if (::pipe (ends) != 0)
            throw std::runtime_error ("pipe failed");
        pid = ::fork();
        if (pid < 0)
            throw std::runtime_error ("fork failed");
        if (pid == 0)
        {
            ::close (ends[0]);
            std::string report = "!\n";
            try
            {
                auto* server = new FrameShareServer (requestedName);
                // Never deleted: the process only ends by being killed.
                server->publish (width, height, pixels);
                report = server->id() + "\n" + server->name() + "\n";
            }
            catch (...)
            {
            }
            [[maybe_unused]] auto written = ::write (ends[1], report.data(), report.size());
            for (;;)
                ::pause();
        }
        ::close (ends[1]);
        std::string text;
        char c = 0;
        int lines = 0;
        while (lines < 2 && ::read (ends[0], &c, 1) == 1)
        {
            if (c == '\n')
                ++lines;
            text += c;
        }
        ::close (ends[0]);
        const auto split = text.find ('\n');
        if (text.starts_with ("!") || split == std::string::npos)
        {
            kill();
            throw std::runtime_error ("the child's server did not start");
        }
        id = text.substr (0, split);
        name = text.substr (split + 1, text.size() - split - 2);
    }

    ~ChildServer() { kill(); }

    ChildServer (const ChildServer&) = delete;
    ChildServer& operator= (const ChildServer&) = delete;

    // Kills the process as a crash would end it and waits until it is gone.
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
    }

    std::string id;
    std::string name;

private:
    pid_t pid = -1;
};

} // namespace qv::test
