#pragma once

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"
#include "platform/media/PacketFeed.h"
#include "platform/media/RgbaConverter.h"
#include "platform/media/VideoFrameEncoder.h"
#include "platform/media/VideoPicture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv {

// What a movie's first video stream says of itself.
struct MovieInfo
{
    int width = 0;
    int height = 0;
    // The stream's exact frame rate as a fraction (30000/1001 for 29.97 fps) and as a number.
    AVRational frameRate { 0, 1 };
    double framesPerSecond = 0;
    double durationSeconds = 0;
    // Whole frames in the stream: its own frame count when it gives one, else duration × rate.
    std::int64_t totalFrames = 0;
    std::string codec; // FFmpeg's short name: "h264", "hap", "prores" ...
};

// Decodes the first video stream of a movie frame by frame into pictures: 8-bit RGBA, bottom row
// first (as GL textures take it), or, where the caller takes them, the decoder's own Y'CbCr
// planes and a Hap frame's compressed textures. Hap packets are always read by the engine
// itself: their textures handed over as they are, or their blocks decoded to RGBA on the
// decoder's slice threads; other pictures become RGBA through swscale on its threads. Frames are
// addressed by index at the stream's exact rate: reading on from the last frame decodes forward,
// any other index seeks to the key frame before it and decodes up to the frame itself. One thread
// at a time.
class SliceWorkers;

class MovieDecoder
{
public:
    // Largest picture side the decoder takes; GPU buffers go no larger.
    static constexpr int maxSide = 8192;

    ~MovieDecoder();
    MovieDecoder (const MovieDecoder&) = delete;
    MovieDecoder& operator= (const MovieDecoder&) = delete;

    // Opens a local file (a path or a "file://" URL) or an "https://" URL; other schemes are
    // refused, and a remote movie may not reach any other protocol. threads: the decoder's (0 lets
    // FFmpeg choose), and those that share out a picture's conversion or Hap decode, up to the
    // processors this process may run on.
    // forms: what the pictures may be besides RGBA. A movie without a video stream, a frame rate
    // or a picture size within maxSide is an error.
    static MediaResult<std::unique_ptr<MovieDecoder>> open (const std::string& location, int threads = 0,
                                                            PictureForms forms = {});

    const MovieInfo& info() const noexcept { return movie; }

    // The picture of frame index (0 ≤ index < totalFrames) into out, reusing its storage. False
    // when the stream holds no frame at or after the index.
    MediaResult<bool> frame (std::int64_t index, VideoPicture& out);

    // The next frame in stream order into out, with its index; false at the end. For reading a
    // whole movie through.
    MediaResult<bool> next (VideoPicture& out, std::int64_t& index);

    // The same in RGBA, for a decoder opened without other forms.
    MediaResult<bool> frame (std::int64_t index, RgbaFrame& out);
    MediaResult<bool> next (RgbaFrame& out, std::int64_t& index);

    // Changes what the pictures may be from the next one on.
    void setForms (PictureForms newForms) noexcept;

    // The index of the last frame given out; -1 before the first.
    std::int64_t lastIndex() const noexcept { return current; }

private:
    MovieDecoder (std::string location, media::InputFormat input, media::CodecContext decoder, int stream, PictureForms forms,
                  int threads);

    // Decodes the next picture into `decoded` (or, for Hap, reads its packet into `packet`);
    // false at the end of the stream.
    MediaResult<bool> decodeNext();
    MediaResult<bool> readNextPacket();
    // The decoded picture into out, in the best form the caller takes.
    MediaResult<void> deliver (VideoPicture& out);
    // A Hap packet the engine cannot read itself, through FFmpeg's decoder into `decoded`.
    MediaResult<void> decodePacket();
    void releaseDecoded() noexcept;
    MediaResult<void> seekBefore (std::int64_t index);
    std::int64_t indexOf (std::int64_t timestamp) const;
    MediaResult<void> convert (RgbaFrame& out);
    SliceWorkers& sliceWorkers();
    template <class Picture>
    MediaResult<bool> inRgba (Picture&& decode, RgbaFrame& out);

    std::string location;
    media::InputFormat input;
    media::CodecContext decoder;
    media::Frame decoded { av_frame_alloc() };
    // Threads for a picture's slices: the Hap decode's and swscale's.
    int threadCount;
    RgbaConverter converter;
    // Made at the first Hap frame.
    std::unique_ptr<SliceWorkers> workers;
    // The textures of a Hap frame decoded to RGBA here, kept for the next one.
    HapPicture hapBlocks;
    int stream;
    PictureForms forms;
    // Hap frames are read from their packets, and decoded by FFmpeg only in a format the engine
    // does not read.
    bool isHap = false;
    media::Packet packet { av_packet_alloc() };
    std::int64_t startTime = 0;
    MovieInfo movie;
    std::int64_t current = -1;
    std::int64_t decodedIndex = -1;
    media::PacketFeed feed;
};

} // namespace qv
