/*
 * Takes audio from its callers and writes it on the worker's thread, with two blocks that trade
 * places between the two sides.
 */
#include "render/output/RecordingAudioWorker.h"

namespace qv {

RecordingAudioWorker::RecordingAudioWorker (std::unique_ptr<AudioRecordingWriter> audioWriter)
    : writer (std::move (audioWriter))
{
}

RecordingAudioWorker::~RecordingAudioWorker()
{
    // Before the members go: the worker's thread reads them until it has stopped.
    finish();
}

void RecordingAudioWorker::append (std::span<const float> samples)
{
    if (samples.empty())
        return;
    if (worker.whileOpen ([&] { pending.insert (pending.end(), samples.begin(), samples.end()); }))
        worker.wake();
}

MediaResult<void> RecordingAudioWorker::finish()
{
    return worker.finish();
}

bool RecordingAudioWorker::hasWork() const
{
    return ! pending.empty();
}

void RecordingAudioWorker::take()
{
    // Swapping copies no samples, and pending gets back the block that write emptied, with its
    // capacity.
    writing.swap (pending);
}

MediaResult<void> RecordingAudioWorker::write()
{
    auto outcome = writer->append (writing);
    // Cleared after a failed append too, so the next swap still hands back an empty block.
    writing.clear();
    return outcome;
}

void RecordingAudioWorker::discard()
{
    pending.clear();
}

MediaResult<void> RecordingAudioWorker::complete()
{
    return writer->finish();
}

} // namespace qv
