#pragma once

namespace qv::tools {

// Turns SIGINT and SIGTERM into a request that the main loop reads between frames, so that the
// tool removes its temporary folder before it exits with 128 + the signal. A second signal ends
// the process at once. The handlers are the process's, installed once at the start of main.
class StopSignals
{
public:
    static void install();

    // The first stopping signal received, or 0. Any thread.
    static int received() noexcept;
};

} // namespace qv::tools
