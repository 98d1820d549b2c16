#include "platform/media/VideoRecordingWriter.h"

#include <algorithm>

namespace qv {

VideoRecordingWriter::VideoRecordingWriter (std::unique_ptr<VideoFrameEncoder> frameEncoder, std::size_t queueCapacity)
    : encoder (std::move (frameEncoder)), capacity (std::max<std::size_t> (queueCapacity, 1))
{
    worker = std::thread ([this] { run(); });
}

VideoRecordingWriter::~VideoRecordingWriter()
{
    finish();
}

MediaResult<std::unique_ptr<VideoRecordingWriter>> VideoRecordingWriter::open (const std::filesystem::path& file,
                                                                               const VideoFileSettings& settings,
                                                                               std::size_t queueCapacity)
{
    auto opened = openVideoFile (file, settings);
    if (! opened)
        return failure (opened.error());
    return std::make_unique<VideoRecordingWriter> (std::move (opened).value(), queueCapacity);
}

VideoRecordingWriter::Handover VideoRecordingWriter::push (int width, int height, std::span<const std::uint8_t> bytes)
{
    if (width <= 0 || height <= 0
        || bytes.size() != static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4)
        return Handover::rejected;

    std::vector<std::uint8_t> buffer;
    {
        std::lock_guard lock (mutex);
        if (stopping || failed)
            return Handover::rejected;
        if (queue.size() >= capacity)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return Handover::dropped;
        }
        if (! spareBuffers.empty())
        {
            buffer = std::move (spareBuffers.back());
            spareBuffers.pop_back();
        }
    }

    // Copied outside the lock so the worker never waits for the copy.
    buffer.assign (bytes.begin(), bytes.end());
    {
        std::lock_guard lock (mutex);
        queue.push_back (RgbaFrame { width, height, std::move (buffer) });
    }
    wake.notify_one();
    return Handover::queued;
}

MediaResult<void> VideoRecordingWriter::finish()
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

    // The worker has stopped: its error, if any, is final and the encoder is ours again.
    if (result.has_value())
        result = encoder->finish();
    return result;
}

void VideoRecordingWriter::run()
{
    for (;;)
    {
        RgbaFrame frame;
        {
            std::unique_lock lock (mutex);
            wake.wait (lock, [this] { return stopping || ! queue.empty(); });
            if (queue.empty())
                return;
            frame = std::move (queue.front());
            queue.pop_front();
        }

        auto encoded = encoder->encode (frame);

        std::lock_guard lock (mutex);
        if (! encoded)
        {
            result = std::move (encoded);
            failed = true;
            queue.clear();
            return;
        }
        written.fetch_add (1, std::memory_order_relaxed);
        if (spareBuffers.size() < capacity)
            spareBuffers.push_back (std::move (frame.bytes));
    }
}

} // namespace qv
