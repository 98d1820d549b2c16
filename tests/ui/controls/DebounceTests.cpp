/*
 * Checks debouncing at two levels. The StateMachine tests pass in time points and never sleep: a
 * new value may give back a due time, and sleepIsOver then says either to go on sleeping or to
 * finish with the last value. The Debounce tests run real threads, with an output function that
 * fills a Recorder which the test waits on or reads after teardown. There the Recorder is declared
 * before the Debounce, because the destructor may still call the output.
 */
#include "ui/controls/Debounce.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What an output function received, and when, from whichever thread delivered it.
class Recorder
{
public:
    struct Call
    {
        int value;
        Clock::time_point at;
        std::thread::id thread;
    };

    void record (int value)
    {
        // Outputs can run on several threads at once, so the vector is touched only under the
        // lock.
        std::scoped_lock guard (lock);
        calls.push_back ({ value, Clock::now(), std::this_thread::get_id() });
        changed.notify_all();
    }

    // Waits until there are that many calls, or the time is up; returns the calls so far.
    std::vector<Call> waitFor (std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock guard (lock);
        // The predicate is tested before the first wait and after each wake, so calls that came
        // earlier count and a spurious wake changes nothing. On a timeout the result is merely
        // shorter, which is why the tests assert its size before they index it.
        changed.wait_for (guard, timeout, [&] { return calls.size() >= count; });
        return calls;
    }

    std::vector<Call> now()
    {
        std::scoped_lock guard (lock);
        return calls;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
};

TEST (DebounceStateMachine, BurstKeepsOnePeriodAndTheLastValue)
{
    StateMachine<int> machine (500ms);
    const auto t0 = Clock::now();

    const auto firstDue = machine.newValue (1, t0);
    ASSERT_TRUE (firstDue.has_value());
    EXPECT_EQ (*firstDue, t0 + 500ms);
    // Values during the period start no task; the due time moves with the last one.
    EXPECT_FALSE (machine.newValue (2, t0 + 100ms).has_value());
    EXPECT_FALSE (machine.newValue (3, t0 + 200ms).has_value());

    // This wake stands for the first due time, t0 + 500 ms. Value 3 came at t0 + 200 ms, so its
    // quiet period lasts until 200 + 500 = 700 ms and the machine asks for another sleep.
    // sleepIsOver takes no time, so the test can call it straight away.
    auto action = machine.sleepIsOver();
    const auto* again = std::get_if<StateMachine<int>::ContinueDebouncing> (&action);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->dueTime, t0 + 700ms);
    EXPECT_FALSE (machine.isIdle());

    // again points into action, so it must not be read after this assignment.
    action = machine.sleepIsOver();
    const auto* finish = std::get_if<StateMachine<int>::FinishDebouncing> (&action);
    ASSERT_NE (finish, nullptr);
    EXPECT_EQ (finish->value, 3);
    EXPECT_TRUE (machine.isIdle());

    // Idle again: the next value opens a new period.
    EXPECT_TRUE (machine.newValue (4, t0 + 800ms).has_value());
}

TEST (DebounceStateMachine, WakingWhenIdleIsAnError)
{
    StateMachine<int> machine (1s);
    // Caught by hand because EXPECT_THROW would check the type but not the message. FAIL leaves
    // the test if nothing is thrown, and an error of another type escapes to googletest, which
    // reports it as a failure.
    try
    {
        machine.sleepIsOver();
        FAIL() << "no error";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ (error.what(), "inconsistent state, no value was being debounced.");
    }
}

TEST (Debounce, OneEmissionGivesOneOutputAfterTheDuration)
{
    Recorder recorder;
    Debounce<int> debounce (100ms, [&] (int v) { recorder.record (v); });
    // Read before emit, so the measured gap includes the whole wait and can't come out shorter
    // than it.
    const auto emitted = Clock::now();
    debounce.emit (42);
    // emit returns at once; the value comes later, from another thread.
    EXPECT_TRUE (recorder.now().empty());

    const auto calls = recorder.waitFor (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].value, 42);
    EXPECT_GE (calls[0].at - emitted, 100ms);
    EXPECT_NE (calls[0].thread, std::this_thread::get_id());

    // Two and a half more periods, time enough for a wrong second output to show itself.
    std::this_thread::sleep_for (250ms);
    EXPECT_EQ (recorder.now().size(), 1u);
}

TEST (Debounce, BurstGivesOneOutputWithTheLastValueAfterTheLastEmission)
{
    Recorder recorder;
    Debounce<int> debounce (150ms, [&] (int v) { recorder.record (v); });
    Clock::time_point lastEmission;
    // Four pauses of 30 ms put the last emission at least 120 ms after the first. An output timed
    // from the first value would come only about 30 ms after the last one and fail the 150 ms
    // check below.
    for (int v = 1; v <= 5; ++v)
    {
        if (v > 1)
            std::this_thread::sleep_for (30ms);
        lastEmission = Clock::now();
        debounce.emit (v);
    }
    const auto calls = recorder.waitFor (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].value, 5);
    EXPECT_GE (calls[0].at - lastEmission, 150ms);

    std::this_thread::sleep_for (400ms);
    EXPECT_EQ (recorder.now().size(), 1u);
}

TEST (Debounce, EmissionDuringOutputStartsANewPeriod)
{
    Recorder recorder;
    std::mutex gateLock;
    std::condition_variable gateSignal;
    bool inOutput = false;
    bool release = false;

    // The output for 1 parks its thread until release is set, while the output for 2 goes straight
    // to the recorder. That is why 2 is recorded first although it was emitted second.
    Debounce<int> debounce (50ms, [&] (int v) {
        if (v == 1)
        {
            std::unique_lock guard (gateLock);
            inOutput = true;
            gateSignal.notify_all();
            gateSignal.wait (guard, [&] { return release; });
        }
        recorder.record (v);
    });

    debounce.emit (1);
    {
        // Waits until the output for 1 has really begun. Emitting 2 any sooner could fall within
        // the first period and replace 1 instead of opening a second one.
        std::unique_lock guard (gateLock);
        ASSERT_TRUE (gateSignal.wait_for (guard, 5s, [&] { return inOutput; }));
    }
    // The first output is still running; the machine is idle, so this opens a second period.
    debounce.emit (2);
    const auto second = recorder.waitFor (1, 1s);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].value, 2);

    {
        std::scoped_lock guard (gateLock);
        release = true;
    }
    gateSignal.notify_all();
    const auto calls = recorder.waitFor (2);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[1].value, 1);
    // The first thread was still blocked when 2 was delivered, so the two outputs can't share a
    // thread.
    EXPECT_NE (calls[0].thread, calls[1].thread);
}

TEST (Debounce, TeardownDeliversThePendingValueWithoutWaiting)
{
    Recorder recorder;
    const auto start = Clock::now();
    {
        // The inner block ends with almost an hour of the period left, so the value found after it
        // can only come from the destructor. It is 7 alone, since 7 replaced 6 while both were
        // pending.
        Debounce<int> debounce (1h, [&] (int v) { recorder.record (v); });
        debounce.emit (6);
        debounce.emit (7);
    }
    const auto calls = recorder.now();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].value, 7);
    EXPECT_LT (Clock::now() - start, 1min);
}

// The number of threads the process runs now.
int threadCount()
{
    // Linux gives the count on a line that starts with "Threads:". The label's eight characters
    // are cut off and stoi skips the white space before the number. Without the file or the line
    // the result is -1, which the caller's ASSERT_GT turns into a failure.
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("Threads:", 0) == 0)
            return std::stoi (line.substr (8));
    return -1;
}

TEST (Debounce, TeardownDeliversWhatTheOutputEmitsMeanwhileAndLeavesNoThread)
{
    Recorder recorder;
    const auto threadsBefore = threadCount();
    ASSERT_GT (threadsBefore, 0);
    {
        // The output has to reach the Debounce it is passed to, so it goes through a pointer that
        // is filled in before the first emit.
        Debounce<int>* self = nullptr;
        Debounce<int> debounce (1h, [&] (int v) {
            recorder.record (v);
            if (v < 3)
                self->emit (v + 1);
        });
        self = &debounce;
        // The destructor starts the chain: delivering 1 emits 2, delivering 2 emits 3, and 3 emits
        // nothing. Values emitted during teardown must come out too, without a wait of an hour for
        // each.
        debounce.emit (1);
    }
    const auto calls = recorder.now();
    ASSERT_EQ (calls.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (calls[static_cast<std::size_t> (i)].value, i + 1);
    // A joined thread is still counted for a moment: the kernel wakes the joiner before it takes
    // the thread off the process's list.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    // Stops as soon as the count matches; a thread that really stays behind uses up the 2 seconds
    // and then fails the check.
    while (threadCount() != threadsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (threadCount(), threadsBefore);
}

TEST (Limiter, KeepsItsPolicyAndDuration)
{
    const Limiter limiter (Limiter::Policy::throttle, 0.25);
    EXPECT_EQ (limiter.policy(), Limiter::Policy::throttle);
    EXPECT_DOUBLE_EQ (limiter.duration(), 0.25);
}

} // namespace
} // namespace qv
