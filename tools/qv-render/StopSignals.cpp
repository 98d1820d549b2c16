#include "StopSignals.h"

#include <csignal>

#include <unistd.h>

namespace qv::tools {

namespace {

// Process-wide, as signals are; a handler may only touch a lock-free atomic.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal (int signal)
{
    // Asked twice: whatever the loop is doing takes too long.
    if (stopSignal != 0)
        ::_exit (128 + signal);
    stopSignal = signal;
}

} // namespace

void StopSignals::install()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    // Interrupted reads and writes carry on, so a signal costs no failure of its own.
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

int StopSignals::received() noexcept
{
    return stopSignal;
}

} // namespace qv::tools
