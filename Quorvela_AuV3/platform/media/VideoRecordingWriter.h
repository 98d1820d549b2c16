#pragma once

#include "platform/media/RecordingWorker.h"
#include "platform/media/VideoFileEncoder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace qv {

// Writes the frames the render thread hands over into a video file on a worker thread of its
// own. The hand-over never waits on the encoder: the frame is copied into a bounded queue, and
// when the queue is full the frame is dropped and counted. finish() encodes what is queued, then
// flushes and closes the file; the first encoding error stops the writing and is its result.
class VideoRecordingWriter final : private RecordingWorker::Job
{
public:
    static constexpr std::size_t defaultQueueCapacity = 8;

    // What became of one handed-over frame.
    enum class Handover
    {
        queued,
        dropped,  // the queue was full
        rejected, // the bytes do not match the size, or the writer is finished or has failed
    };

    // Encodes through the given encoder; capacity is at least 1.
    explicit VideoRecordingWriter (std::unique_ptr<VideoFrameEncoder> encoder,
                                   std::size_t queueCapacity = defaultQueueCapacity);
    // Finishes the file when finish() was not called.
    ~VideoRecordingWriter();

    VideoRecordingWriter (const VideoRecordingWriter&) = delete;
    VideoRecordingWriter& operator= (const VideoRecordingWriter&) = delete;

    // A writer into a new video file.
    static MediaResult<std::unique_ptr<VideoRecordingWriter>> open (const std::filesystem::path& file,
                                                                     const VideoFileSettings& settings,
                                                                     std::size_t queueCapacity = defaultQueueCapacity);

    // Render thread (one producer): copies the frame (width × height RGBA pixels, rows packed) into the queue.
    // Copies into a buffer the worker gave back, so a steady recording allocates nothing. Rows may
    // come bottom first, as OpenGL reads them back: the encoder turns them over as it converts.
    Handover push (int width, int height, std::span<const std::uint8_t> bytes, RowOrder rows = RowOrder::topFirst);

    // Render thread: the tick shows the frame handed before once more. Nothing is copied or
    // encoded: the next frame takes its place one tick later, as after a dropped frame. Before
    // the first frame it does nothing.
    void repeatLast() noexcept;

    // Waits for the worker to encode every queued frame, then completes the file. Later calls
    // give the same result.
    MediaResult<void> finish();

    std::uint64_t droppedFrames() const noexcept { return framesDropped.load (std::memory_order_relaxed); }
    std::uint64_t writtenFrames() const noexcept { return framesWritten.load (std::memory_order_relaxed); }

private:
    // The worker's job: one queued frame at a time through the encoder.
    bool hasWork() const override;
    void take() override;
    MediaResult<void> write() override;
    void written() override;
    void discard() override;
    MediaResult<void> complete() override;

    std::unique_ptr<VideoFrameEncoder> encoder;
    const std::size_t capacity;

    // A handed-over frame with its place in the recording's time.
    struct Queued
    {
        RgbaFrame frame;
        std::int64_t index = 0;
    };

    // The producer's: frames handed over so far, dropped ones included, so a dropped frame leaves
    // its time to the frame before it and the video keeps pace with the audio beside it.
    std::int64_t handedOver = 0;
    // Under the worker's lock.
    std::deque<Queued> queue;
    std::vector<std::vector<std::uint8_t>> spareBuffers;
    // The frame being encoded; the worker thread's.
    Queued encoding;

    std::atomic<std::uint64_t> framesDropped { 0 };
    std::atomic<std::uint64_t> framesWritten { 0 };
    // Last: its thread starts once everything above is made.
    RecordingWorker worker { *this };
};

} // namespace qv
