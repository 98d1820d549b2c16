/*
 * Tests the worker thread's handling of order, errors and shutdown with a job whose writes stop at
 * a gate. The worker takes an item, writes it and acknowledges it; a failed write leads to
 * discard, and a recording without one to complete. A test hands items over, waits on a promise
 * for the thread to reach a known point, opens the gate and lets the worker end. Only then does it
 * read what the thread wrote. The job is declared before its worker, so that it outlives the
 * thread.
 */
#include "platform/media/RecordingWorker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

// Numbered items written one at a time. Each write waits at a gate until the test opens it; the
// write of one item may fail, and so may the completion.
class GatedJob final : public RecordingWorker::Job
{
public:
    bool hasWork() const override { return ! waiting.empty(); }

    void take() override
    {
        taken = waiting.front();
        waiting.pop_front();
    }

    MediaResult<void> write() override
    {
        // Guards only the gate's two flags. The wait below releases it while blocked, so openGate
        // can get in.
        std::unique_lock lock (gateMutex);
        // A promise can be set only once; a second set_value would throw, so later writes skip it.
        if (! writeStarted)
        {
            writeStarted = true;
            firstWrite.set_value();
        }
        // The gate never closes again. Once open, even before the first write, it lets every write
        // through.
        gateChanged.wait (lock, [this] { return gateOpen; });
        // An empty failAt equals no item, so then every write succeeds.
        if (failAt == taken)
            return failure (MediaError { "disk full" });
        writtenItems.push_back (taken);
        return {};
    }

    void written() override { ++acknowledged; }

    void discard() override
    {
        // Copied before the queue is cleared. The item whose write failed is not among them, as
        // take() has already removed it: a failure at 1 with 2 and 3 waiting leaves 2 and 3.
        discardedItems.assign (waiting.begin(), waiting.end());
        waiting.clear();
        failed.set_value();
    }

    MediaResult<void> complete() override
    {
        // Counted before the error is returned, so a completion that fails still counts as one.
        ++completions;
        if (completionError)
            return failure (MediaError { *completionError });
        return {};
    }

    void openGate()
    {
        {
            // The flag changes under the mutex, or a writer that has just found the gate closed
            // could miss the notification and sleep on.
            const std::lock_guard lock (gateMutex);
            gateOpen = true;
        }
        gateChanged.notify_all();
    }

    // Under the worker's lock.
    std::deque<int> waiting;
    int acknowledged = 0;
    std::vector<int> discardedItems;
    // The worker thread's until it has stopped.
    int taken = 0;
    std::vector<int> writtenItems;

    std::optional<int> failAt;
    std::optional<std::string> completionError;
    int completions = 0;

    std::promise<void> firstWrite;
    std::promise<void> failed;

private:
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    bool writeStarted = false;
};

// Success becomes an empty optional, so one comparison checks both whether there was an error and
// which.
std::optional<std::string> messageOf (const MediaResult<void>& outcome)
{
    return outcome ? std::nullopt : std::optional (outcome.error().message);
}

void handOver (RecordingWorker& worker, GatedJob& job, int item)
{
    // The item is added inside the callback because the worker thread uses the same queue, and the
    // worker's lock covers it there.
    worker.handOver ([&] { job.waiting.push_back (item); });
}

TEST (RecordingWorker, FinishWritesWhatWasHandedOverAndKeepsTheFirstErrorAsItsResult)
{
    struct Case
    {
        const char* what;
        std::optional<int> failAt;
        std::optional<std::string> completionError;
        std::optional<std::string> result;
        std::vector<int> written;
        int completions;
    };
    // With item 2 failing, item 1 is written and acknowledged, 3 and 4 are dropped, and completion
    // is skipped.
    const Case cases[] = {
        { "every write succeeds", std::nullopt, std::nullopt, std::nullopt, { 1, 2, 3, 4 }, 1 },
        { "the completion fails", std::nullopt, "no trailer", "no trailer", { 1, 2, 3, 4 }, 1 },
        { "a write fails", 2, std::nullopt, "disk full", { 1 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GatedJob job;
        job.failAt = c.failAt;
        job.completionError = c.completionError;
        RecordingWorker worker (job);

        handOver (worker, job, 1);
        // Item 1 has left the queue by now and its write is under way, so the next three must wait
        // behind it.
        job.firstWrite.get_future().wait();
        // The thread is held inside the first write; handing over more never waits for it.
        for (int item = 2; item <= 4; ++item)
            handOver (worker, job, item);
        job.openGate();

        // finish() comes before the checks: until the thread has stopped, the written items belong
        // to it.
        EXPECT_EQ (messageOf (worker.finish()), c.result);
        EXPECT_EQ (job.writtenItems, c.written);
        EXPECT_EQ (job.acknowledged, static_cast<int> (c.written.size())) << "each successful write is acknowledged";
        EXPECT_EQ (job.completions, c.completions) << "a failed recording is not completed";

        EXPECT_EQ (messageOf (worker.finish()), c.result);
        EXPECT_EQ (job.completions, c.completions) << "finishing twice completes once";
        EXPECT_FALSE (worker.whileOpen ([] {})) << "nothing is taken after finish";
    }
}

TEST (RecordingWorker, TheFirstErrorDropsTheWaitingWorkAndClosesTheHandOverAtOnce)
{
    GatedJob job;
    job.failAt = 1;
    RecordingWorker worker (job);

    handOver (worker, job, 1);
    job.firstWrite.get_future().wait();
    handOver (worker, job, 2);
    handOver (worker, job, 3);
    job.openGate();
    // discard() sets this promise, so the waiting items are gone by now although finish() has not
    // been called.
    job.failed.get_future().wait();

    // Before finish(): the failure alone refuses more work.
    bool ran = false;
    EXPECT_FALSE (worker.whileOpen ([&] { ran = true; }));
    EXPECT_FALSE (ran);
    EXPECT_EQ (messageOf (worker.finish()), "disk full");
    EXPECT_EQ (job.discardedItems, (std::vector<int> { 2, 3 }));
    EXPECT_TRUE (job.writtenItems.empty());
}

TEST (RecordingWorker, AWorkerThatGoesUnfinishedWritesEverythingAndCompletesOnce)
{
    GatedJob job;
    job.openGate();
    {
        // The inner scope destroys the worker without finish(). Its destructor has to write what
        // is waiting and complete the recording before the checks below read the job.
        RecordingWorker worker (job);
        for (int item = 1; item <= 3; ++item)
            handOver (worker, job, item);
    }
    EXPECT_EQ (job.writtenItems, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (job.completions, 1);
}

} // namespace
} // namespace qv
