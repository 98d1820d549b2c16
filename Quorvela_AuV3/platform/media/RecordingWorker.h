#pragma once

#include "platform/media/MediaError.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

// The writing thread of a recording's file, shared by the video and the audio writer: producers
// hand work over under the worker's lock without ever waiting for the disk, the thread takes it
// and writes it outside the lock, the first error stops the writing for good and is kept as the
// result, and finish() lets the thread write what is left, then completes the file once.
// Producers may be on any thread; finish() and the destructor belong to the owner's thread.
class RecordingWorker
{
public:
    // What the worker writes. Its waiting work is guarded by the worker's lock; the thread calls
    // it, apart from complete(), which finish() calls once the thread has stopped.
    class Job
    {
    public:
        // Under the lock: whether work is waiting.
        virtual bool hasWork() const = 0;
        // Under the lock: moves the waiting work over to the thread's side.
        virtual void take() = 0;
        // Outside the lock: writes what take() moved over.
        virtual MediaResult<void> write() = 0;
        // Under the lock, after a write that succeeded (a buffer can go back to the producer).
        virtual void written() {}
        // Under the lock, after the first error: drops the work still waiting.
        virtual void discard() = 0;
        // Completes the file when nothing failed.
        virtual MediaResult<void> complete() = 0;

    protected:
        ~Job() = default;
    };

    // Starts the thread at once, so the job must be ready to be asked for work: an owner that is
    // the job makes the worker its last member and finishes it in its own destructor.
    explicit RecordingWorker (Job& job);
    // Finishes when finish() was not called.
    ~RecordingWorker();

    RecordingWorker (const RecordingWorker&) = delete;
    RecordingWorker& operator= (const RecordingWorker&) = delete;

    // Producer: runs the block under the lock unless the worker is finishing or has failed; false
    // when it did not run. Wakes nobody.
    template <class Block>
    bool whileOpen (Block&& block)
    {
        const std::lock_guard lock (mutex);
        if (stopping || failed)
            return false;
        block();
        return true;
    }

    // Producer: runs the block under the lock (whatever state the worker is in), then wakes the thread.
    template <class Block>
    void handOver (Block&& block)
    {
        {
            const std::lock_guard lock (mutex);
            block();
        }
        wake();
    }

    // Producer: wakes the thread to look for work added under the lock.
    void wake() { workArrived.notify_one(); }

    // Waits for the thread to write everything waiting (unless it failed), then completes the
    // file. Later calls give the same result.
    MediaResult<void> finish();

private:
    void run();

    Job& job;
    std::mutex mutex;
    std::condition_variable workArrived;
    bool stopping = false;
    bool failed = false;
    // The thread's until it has stopped, then the owner's.
    MediaResult<void> result;
    bool finished = false;
    std::thread thread;
};

} // namespace qv
