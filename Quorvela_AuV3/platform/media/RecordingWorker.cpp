#include "platform/media/RecordingWorker.h"

#include "platform/media/BackgroundPriority.h"

namespace qv {

RecordingWorker::RecordingWorker (Job& writtenJob)
    : job (writtenJob)
{
    thread = std::thread ([this] {
        // Writing a file is never more urgent than the frame the render thread is making.
        lowerCallingThreadPriority();
        run();
    });
}

RecordingWorker::~RecordingWorker()
{
    finish();
}

MediaResult<void> RecordingWorker::finish()
{
    if (finished)
        return result;
    finished = true;
    {
        const std::lock_guard lock (mutex);
        stopping = true;
    }
    wake();
    thread.join();

    // The thread has stopped: its error, if any, is final and the job is the owner's again.
    if (result)
        result = job.complete();
    return result;
}

void RecordingWorker::run()
{
    for (;;)
    {
        {
            std::unique_lock lock (mutex);
            workArrived.wait (lock, [this] { return stopping || job.hasWork(); });
            // Stopping with nothing left: every hand-over before finish() has been written.
            if (! job.hasWork())
                return;
            job.take();
        }

        auto outcome = job.write();

        const std::lock_guard lock (mutex);
        if (! outcome)
        {
            result = std::move (outcome);
            failed = true;
            job.discard();
            return;
        }
        job.written();
    }
}

} // namespace qv
