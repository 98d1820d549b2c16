/*
 * Checks that work runs at a raised nice value, that threads it starts inherit it, and that the
 * caller's own value and the work's exceptions come through intact.
 */
#include "platform/media/BackgroundPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace qv {
namespace {

int niceOfCallingThread()
{
    // On Linux the nice value belongs to the thread, so the thread id is asked for instead of the
    // process id.
    return ::getpriority (PRIO_PROCESS, static_cast<id_t> (::gettid()));
}

TEST (BackgroundPriority, WorkAndTheThreadsItStartsRunNicerThanTheCaller)
{
    const int caller = niceOfCallingThread();
    // Linux stops at 19, so a caller that is already nice gets less than the full step.
    const int expected = std::min (caller + backgroundNiceness, 19);

    int started = 0;
    const int work = runAtBackgroundPriority ([&] {
        // An encoder's pool is started from inside the work, as it opens.
        std::thread pool ([&] { started = niceOfCallingThread(); });
        // The join comes before started is read, so the two threads never touch it at once.
        pool.join();
        return niceOfCallingThread();
    });
    EXPECT_EQ (work, expected);
    EXPECT_EQ (started, expected);
    EXPECT_EQ (niceOfCallingThread(), caller) << "the caller keeps its own priority";
}

TEST (BackgroundPriority, AFailureOfTheWorkReachesTheCaller)
{
    EXPECT_THROW (runAtBackgroundPriority ([]() -> int { throw std::runtime_error ("no encoder"); }), std::runtime_error);
}

} // namespace
} // namespace qv
