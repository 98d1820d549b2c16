/*
 * Encodes RGBA frames into one video stream and writes it to a file through FFmpeg.
 * openVideoFile() checks the settings, sets up the codec, container and stream, writes the header
 * and hands them all to a VideoFileEncoder. encode() scales each frame into one reused YUV picture
 * and sends it to the codec, and writePackets() moves the packets that are ready into the file.
 * finish() drains the codec the same way before it writes the trailer, so no frame can follow it.
 */
#include "platform/media/VideoFileEncoder.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace qv {
namespace {

constexpr int maximumSide = 8192;

class VideoFileEncoder final : public VideoFrameEncoder
{
public:
    VideoFileEncoder (media::OutputFormat outputFormat, media::CodecContext codecContext, AVStream& outputStream,
                      media::Frame pictureFrame, media::Packet encodedPacket)
        : output (std::move (outputFormat)), codec (std::move (codecContext)), stream (outputStream),
          picture (std::move (pictureFrame)), packet (std::move (encodedPacket))
    {
    }

    MediaResult<void> encode (const RgbaFrame& frame, std::int64_t frameIndex) override
    {
        if (finished)
            return failure (MediaError { "The video file is already finished" });
        // The side limit is tested before the product and keeps it to 8192 × 8192 × 4 =
        // 268,435,456 bytes. A buffer longer than the frame needs is accepted.
        if (frame.width <= 0 || frame.height <= 0 || frame.width > maximumSide || frame.height > maximumSide
            || frame.bytes.size() < static_cast<std::size_t> (frame.width) * static_cast<std::size_t> (frame.height) * 4)
            return failure (MediaError { "A frame's bytes do not match its size" });
        // Gaps are allowed, repeats and steps back are not: after frame 5, both 6 and 9 pass but 5
        // fails. Starting from 0, this also refuses negative indices.
        if (frameIndex < nextFrameIndex)
            return failure (MediaError { "A frame's time is not after the last frame's" });

        // swscale either returns the old context or frees it and makes another, so the handle must
        // let go of it first; otherwise it would be freed twice.
        SwsContext* next = sws_getCachedContext (scaler.release(), frame.width, frame.height, AV_PIX_FMT_RGBA,
                                                 codec->width, codec->height, codec->pix_fmt, SWS_BILINEAR,
                                                 nullptr, nullptr, nullptr);
        scaler.reset (next);
        if (scaler == nullptr)
            return failure (MediaError { "Cannot convert frames of this size" });

        // The codec may still hold a reference to the last picture's buffer while it looks ahead.
        // This call then gives the picture a buffer of its own, so scaling does not overwrite a
        // frame still waiting to be encoded.
        if (const int status = av_frame_make_writable (picture.get()); status < 0)
            return failure (mediaError ("Cannot prepare a video frame", status));

        // Rows read back bottom first are flipped by the conversion itself: it starts at the last
        // row and steps backwards, so the frame is never copied just to turn it over.
        const int rowBytes = frame.width * 4;
        const bool flipped = frame.rows == RowOrder::bottomFirst;
        const std::uint8_t* sourcePlanes[1] = {
            flipped ? frame.bytes.data() + static_cast<std::size_t> (frame.height - 1) * static_cast<std::size_t> (rowBytes)
                    : frame.bytes.data()
        };
        const int sourceStrides[1] = { flipped ? -rowBytes : rowBytes };
        sws_scale (scaler.get(), sourcePlanes, sourceStrides, 0, frame.height, picture->data, picture->linesize);
        // Timestamps count ticks of the codec's time base, one per frame: at 30 frames a second,
        // index 45 is shown at 1.5 s.
        picture->pts = frameIndex;
        nextFrameIndex = frameIndex + 1;

        if (const int status = avcodec_send_frame (codec.get(), picture.get()); status < 0)
            return failure (mediaError ("Cannot encode a video frame", status));
        return writePackets();
    }

    MediaResult<void> finish() override
    {
        if (finished)
            return {};
        // Set before the steps below, so encode() refuses frames from here on even if one of them
        // fails.
        finished = true;

        // A null frame puts the codec into draining mode: writePackets() then receives the delayed
        // packets until the codec reports its end.
        if (const int status = avcodec_send_frame (codec.get(), nullptr); status < 0)
            return failure (mediaError ("Cannot flush the video encoder", status));
        if (auto outcome = writePackets(); ! outcome)
            return outcome;
        // The trailer comes after the last packet, because it also flushes packets still queued
        // for interleaving, and before the close, because it writes to the file.
        if (const int status = av_write_trailer (output.get()); status < 0)
            return failure (mediaError ("Cannot complete the video file", status));
        // Closing flushes the last buffered bytes, so a write error can still show up here.
        if (const int status = avio_closep (&output->pb); status < 0)
            return failure (mediaError ("Cannot close the video file", status));
        return {};
    }

private:
    MediaResult<void> writePackets()
    {
        for (;;)
        {
            // A codec may delay its output, so one frame can yield no packet or several. EAGAIN
            // means it wants another frame, EOF that it is drained; both end the loop normally.
            const int status = avcodec_receive_packet (codec.get(), packet.get());
            if (status == AVERROR (EAGAIN) || status == AVERROR_EOF)
                return {};
            if (status < 0)
                return failure (mediaError ("Cannot encode a video frame", status));

            // Each frame lasts one tick of the frame rate; without a duration the file's edit
            // list ends where the last frame starts, and readers drop that frame.
            if (packet->duration == 0)
                packet->duration = 1;
            // Writing the header may have replaced the stream's time base, so the codec's ticks
            // cannot be used as they are. If the muxer chose 1/15360, one frame at 30 frames a
            // second becomes 512 ticks.
            av_packet_rescale_ts (packet.get(), codec->time_base, stream.time_base);
            packet->stream_index = stream.index;
            // This call takes over the packet's data and leaves the packet blank, on failure too,
            // so it is ready for the next receive without an unref.
            if (const int written = av_interleaved_write_frame (output.get(), packet.get()); written < 0)
                return failure (mediaError ("Cannot write to the video file", written));
        }
    }

    media::OutputFormat output;
    media::CodecContext codec;
    // Belongs to the container in output and lives as long as it does.
    AVStream& stream;
    media::Frame picture;
    media::Packet packet;
    media::Scaler scaler;
    std::int64_t nextFrameIndex = 0;
    bool finished = false;
};

// Sides must be even because 4:2:0 chroma has half the picture's width and height.
bool validSide (int side) { return side >= 2 && side <= maximumSide && side % 2 == 0; }

} // namespace

MediaResult<std::unique_ptr<VideoFrameEncoder>> openVideoFile (const std::filesystem::path& file,
                                                                const VideoFileSettings& settings)
{
    if (! validSide (settings.width) || ! validSide (settings.height))
        return failure (MediaError { "A video's width and height must be even, from 2 to 8192" });
    if (settings.framesPerSecond < 1 || settings.framesPerSecond > 240)
        return failure (MediaError { "A video's frame rate must be from 1 to 240" });

    const AVCodec* encoder = avcodec_find_encoder_by_name (settings.encoder.c_str());
    if (encoder == nullptr)
        return failure (MediaError { "No video encoder named " + settings.encoder });

    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2 (&rawOutput, nullptr, nullptr, file.c_str()) < 0 || rawOutput == nullptr)
        avformat_alloc_output_context2 (&rawOutput, nullptr, "mp4", file.c_str());
    if (rawOutput == nullptr)
        return failure (MediaError { "Cannot make a video file" });
    media::OutputFormat output (rawOutput);

    media::CodecContext codec (avcodec_alloc_context3 (encoder));
    media::Frame picture (av_frame_alloc());
    media::Packet packet (av_packet_alloc());
    if (codec == nullptr || picture == nullptr || packet == nullptr)
        return failure (MediaError { "Out of memory for the video encoder" });

    codec->width = settings.width;
    codec->height = settings.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational { 1, settings.framesPerSecond };
    codec->framerate = AVRational { settings.framesPerSecond, 1 };
    // At most one second of frames lies between keyframes, which bounds how far a reader must
    // decode after a seek.
    codec->gop_size = settings.framesPerSecond;
    // Containers such as MP4 keep the codec's parameter sets in their header instead of in the
    // packets. The encoder has to know this before it is opened.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec->priv_data != nullptr)
    {
        // libx264 options; other encoders ignore what they do not know.
        av_opt_set (codec->priv_data, "preset", "veryfast", 0); // keeps up with the render loop
        av_opt_set_int (codec->priv_data, "crf", settings.constantRateFactor, 0);
    }

    if (const int status = avcodec_open2 (codec.get(), encoder, nullptr); status < 0)
        return failure (mediaError ("Cannot open the video encoder", status));

    AVStream* stream = avformat_new_stream (output.get(), nullptr);
    if (stream == nullptr)
        return failure (MediaError { "Cannot add a video stream" });
    stream->time_base = codec->time_base;
    // Copied after avcodec_open2, which fills in the extradata that the header needs.
    if (const int status = avcodec_parameters_from_context (stream->codecpar, codec.get()); status < 0)
        return failure (mediaError ("Cannot describe the video stream", status));

    picture->format = codec->pix_fmt;
    picture->width = codec->width;
    picture->height = codec->height;
    // The format and size set above decide how much is allocated, so they must come first.
    if (const int status = av_frame_get_buffer (picture.get(), 0); status < 0)
        return failure (mediaError ("Cannot allocate a video frame", status));

    if (const int status = avio_open (&output->pb, file.c_str(), AVIO_FLAG_WRITE); status < 0)
        return failure (mediaError ("Cannot create " + file.string(), status));
    if (const int status = avformat_write_header (output.get(), nullptr); status < 0)
        return failure (mediaError ("Cannot start the video file", status));

    return std::unique_ptr<VideoFrameEncoder> (std::make_unique<VideoFileEncoder> (
        std::move (output), std::move (codec), *stream, std::move (picture), std::move (packet)));
}

} // namespace qv
