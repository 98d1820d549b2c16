#pragma once

#include "platform/media/MediaProbe.h"
#include "platform/media/PacketFeed.h"
#include "platform/media/VideoFrameEncoder.h"

#include <filesystem>
#include <memory>

namespace qv {

// One decoded picture of a clip and when it is shown.
struct ClipFrame
{
    RgbaFrame picture;
    double seconds = 0; // presentation time from the start of the clip
    int pass = 0;       // how many times the clip has looped before this frame
};

// Decodes the first video stream of a file, frame after frame in presentation order, into RGBA
// at a chosen size; on request it starts over from the beginning at the end. One thread at a time.
class ClipFrameReader
{
public:
    ~ClipFrameReader();

    ClipFrameReader (const ClipFrameReader&) = delete;
    ClipFrameReader& operator= (const ClipFrameReader&) = delete;

    // Opens the file. A width or height of 0 keeps the clip's own size. A file that cannot be
    // read, or holds no video stream, is an error.
    static MediaResult<std::unique_ptr<ClipFrameReader>> open (const std::filesystem::path& file,
                                                                int width = 0, int height = 0);

    // The size of the frames given out.
    int width() const noexcept { return outputWidth; }
    int height() const noexcept { return outputHeight; }
    // The stream's frame rate (30 when the file does not say) and length (0 when unknown).
    double framesPerSecond() const noexcept { return rate; }
    double durationSeconds() const noexcept { return duration; }

    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }

    // Decodes the next frame into the given one, reusing its buffer. False at the end of the
    // clip; when looping, the end leads back to the first frame instead (a clip without a single
    // frame still ends).
    MediaResult<bool> next (ClipFrame& into);

private:
    ClipFrameReader (std::filesystem::path file, media::InputFormat input, media::CodecContext decoder,
                     int streamIndex, int width, int height);

    MediaResult<void> rewind();
    MediaResult<void> convert (ClipFrame& into);

    std::filesystem::path file;
    media::InputFormat input;
    media::CodecContext decoder;
    media::Frame decoded { av_frame_alloc() };
    media::Scaler scaler;
    int stream;
    int outputWidth;
    int outputHeight;
    double rate = 30;
    double duration = 0;
    bool looping = false;
    media::PacketFeed feed;
    int pass = 0;
    int framesThisPass = 0;
};

} // namespace qv
