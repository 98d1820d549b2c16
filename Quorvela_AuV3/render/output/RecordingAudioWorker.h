#pragma once

#include "platform/media/AudioRecordingWriter.h"
#include "platform/media/RecordingWorker.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// Writes a recording's audio on a thread of its own, so the caller never waits for the disk:
// append copies the samples into a pending block that the worker takes and writes. The first
// write error stops the writing and becomes the result of finish().
class RecordingAudioWorker final : private RecordingWorker::Job
{
public:
    explicit RecordingAudioWorker (std::unique_ptr<AudioRecordingWriter> writer);
    // Finishes the file when finish() was not called.
    ~RecordingAudioWorker();

    RecordingAudioWorker (const RecordingAudioWorker&) = delete;
    RecordingAudioWorker& operator= (const RecordingAudioWorker&) = delete;

    // Any thread: samples of the writer's channel layout, interleaved.
    void append (std::span<const float> samples);

    // Writes everything appended so far, then completes the file. Later calls give the same result.
    MediaResult<void> finish();

private:
    // The worker's job: the whole pending block at a time into the file.
    bool hasWork() const override;
    void take() override;
    MediaResult<void> write() override;
    void discard() override;
    MediaResult<void> complete() override;

    std::unique_ptr<AudioRecordingWriter> writer;
    // Under the worker's lock.
    std::vector<float> pending;
    // The block being written; the worker thread's. The two blocks take turns, so a steady
    // stream of appends reuses their capacity.
    std::vector<float> writing;
    // Last: its thread starts once everything above is made.
    RecordingWorker worker { *this };
};

} // namespace qv
