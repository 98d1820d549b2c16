#include "render/output/RecordingAudioWorker.h"

namespace qv {

RecordingAudioWorker::RecordingAudioWorker (std::unique_ptr<AudioRecordingWriter> audioWriter)
    : writer (std::move (audioWriter))
{
    worker = std::thread ([this] { run(); });
}

RecordingAudioWorker::~RecordingAudioWorker()
{
    finish();
}

void RecordingAudioWorker::append (std::span<const float> samples)
{
    if (samples.empty())
        return;
    {
        std::lock_guard lock (mutex);
        if (stopping || ! result.has_value())
            return;
        pending.insert (pending.end(), samples.begin(), samples.end());
    }
    wake.notify_one();
}

MediaResult<void> RecordingAudioWorker::finish()
{
    if (finished)
        return result;
    finished = true;
    {
        std::lock_guard lock (mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();

    // The worker has stopped, so the writer is ours again.
    if (result.has_value())
        result = writer->finish();
    return result;
}

void RecordingAudioWorker::run()
{
    // The two blocks take turns, so a steady stream of appends reuses their capacity.
    std::vector<float> writing;
    for (;;)
    {
        {
            std::unique_lock lock (mutex);
            wake.wait (lock, [this] { return stopping || ! pending.empty(); });
            if (pending.empty())
                return;
            writing.swap (pending);
        }

        auto appended = writer->append (writing);
        writing.clear();
        if (! appended)
        {
            std::lock_guard lock (mutex);
            result = std::move (appended);
            pending.clear();
            return;
        }
    }
}

} // namespace qv
