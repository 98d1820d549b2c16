#pragma once

#include "platform/media/AudioRecordingWriter.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace qv {

// Writes a recording's audio on a thread of its own, so the caller never waits for the disk:
// append copies the samples into a pending block that the worker takes and writes. The first
// write error stops the writing and becomes the result of finish().
class RecordingAudioWorker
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
    void run();

    std::unique_ptr<AudioRecordingWriter> writer;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<float> pending;
    bool stopping = false;
    bool finished = false;
    MediaResult<void> result;
    std::thread worker;
};

} // namespace qv
