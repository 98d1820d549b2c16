/*
 * Moves frames from the render thread to an encoder on a worker thread. push() claims a place in
 * the recording's time and copies the pixels into a bounded queue; the job methods then take one
 * frame, encode it and give its buffer back for push() to fill again. Both threads share the queue
 * and the spare buffers under the worker's lock, while the running index belongs to the render
 * thread.
 */
#include "platform/media/VideoRecordingWriter.h"

#include "platform/media/BackgroundPriority.h"

#include <algorithm>

namespace qv {

// A capacity of 0 is raised to 1: an empty queue would otherwise count as full and every frame
// would be dropped.
VideoRecordingWriter::VideoRecordingWriter (std::unique_ptr<VideoFrameEncoder> frameEncoder, std::size_t queueCapacity)
    : encoder (std::move (frameEncoder)), capacity (std::max<std::size_t> (queueCapacity, 1))
{
}

VideoRecordingWriter::~VideoRecordingWriter()
{
    // Before the members go: the worker's thread reads them until it has stopped.
    finish();
}

MediaResult<std::unique_ptr<VideoRecordingWriter>> VideoRecordingWriter::open (const std::filesystem::path& file,
                                                                               const VideoFileSettings& settings,
                                                                               std::size_t queueCapacity)
{
    // The encoder starts its threads as it opens; opened at the lowered priority, they all run
    // behind the render thread like the writer's own.
    auto opened = runAtBackgroundPriority ([&] { return openVideoFile (file, settings); });
    if (! opened)
        return failure (opened.error());
    return std::make_unique<VideoRecordingWriter> (std::move (*opened), queueCapacity);
}

VideoRecordingWriter::Handover VideoRecordingWriter::push (int width, int height, std::span<const std::uint8_t> bytes,
                                                           RowOrder rows)
{
    if (width <= 0 || height <= 0
        || bytes.size() != static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4)
        return Handover::rejected;

    std::vector<std::uint8_t> buffer;
    bool full = false;
    const bool open = worker.whileOpen ([&]
    {
        // With one producer the queue can only shrink between this check and the hand-over below,
        // so it stays within capacity.
        full = queue.size() >= capacity;
        if (! full && ! spareBuffers.empty())
        {
            buffer = std::move (spareBuffers.back());
            spareBuffers.pop_back();
        }
    });
    if (! open)
        return Handover::rejected;
    // Counted even when the frame is dropped: if index 2 is dropped, the next frame gets 3 and
    // frame 1 lasts two ticks.
    const auto index = handedOver++;
    if (full)
    {
        framesDropped.fetch_add (1, std::memory_order_relaxed);
        return Handover::dropped;
    }

    // Copied outside the lock so the worker never waits for the copy.
    buffer.assign (bytes.begin(), bytes.end());
    worker.handOver ([&] { queue.push_back (Queued { RgbaFrame { width, height, std::move (buffer), rows }, index }); });
    return Handover::queued;
}

void VideoRecordingWriter::repeatLast() noexcept
{
    // After index 4 the count is 5; a repeat makes it 6, so the next frame gets index 6 and frame
    // 4 covers tick 5 too.
    if (handedOver > 0)
        ++handedOver;
}

MediaResult<void> VideoRecordingWriter::finish()
{
    return worker.finish();
}

bool VideoRecordingWriter::hasWork() const
{
    return ! queue.empty();
}

void VideoRecordingWriter::take()
{
    encoding = std::move (queue.front());
    queue.pop_front();
}

MediaResult<void> VideoRecordingWriter::write()
{
    return encoder->encode (encoding.frame, encoding.index);
}

void VideoRecordingWriter::written()
{
    framesWritten.fetch_add (1, std::memory_order_relaxed);
    if (spareBuffers.size() < capacity)
        spareBuffers.push_back (std::move (encoding.frame.bytes));
}

void VideoRecordingWriter::discard()
{
    queue.clear();
}

MediaResult<void> VideoRecordingWriter::complete()
{
    return encoder->finish();
}

} // namespace qv
