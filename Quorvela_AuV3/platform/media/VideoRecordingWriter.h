#pragma once

#include "platform/media/VideoFileEncoder.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace qv {

// Writes the frames the render thread hands over into a video file on a worker thread of its
// own. The hand-over never waits on the encoder: the frame is copied into a bounded queue, and
// when the queue is full the frame is dropped and counted. finish() encodes what is queued, then
// flushes and closes the file; the first encoding error stops the writing and is its result.
class VideoRecordingWriter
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
    // Copies into a buffer the worker gave back, so a steady recording allocates nothing.
    Handover push (int width, int height, std::span<const std::uint8_t> bytes);

    // Waits for the worker to encode every queued frame, then completes the file. Later calls
    // give the same result.
    MediaResult<void> finish();

    std::uint64_t droppedFrames() const noexcept { return dropped.load (std::memory_order_relaxed); }
    std::uint64_t writtenFrames() const noexcept { return written.load (std::memory_order_relaxed); }

private:
    void run();

    std::unique_ptr<VideoFrameEncoder> encoder;
    const std::size_t capacity;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<RgbaFrame> queue;
    std::vector<std::vector<std::uint8_t>> spareBuffers;
    bool stopping = false;
    bool failed = false;

    MediaResult<void> result;
    bool finished = false;
    std::atomic<std::uint64_t> dropped { 0 };
    std::atomic<std::uint64_t> written { 0 };
    std::thread worker;
};

} // namespace qv
