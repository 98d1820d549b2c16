/*
 * Reads a clip's video as a sequence of RGBA pictures with their times, one for each successful
 * call. open checks the size, finds the video stream and sets up its decoder; next then pulls
 * decoded pictures, feeding packets when the decoder asks for more, and convert scales the picture
 * into the caller's ClipFrame. At the end of a looping clip rewind starts another pass, and the
 * counters pass and framesThisPass keep track of the place.
 */
#include "platform/media/ClipFrameReader.h"

namespace qv {

namespace {

// Gives 0 for an unknown rate such as 0/0, so that the caller can try another; 30000/1001 gives
// about 29.97.
double valueOf (AVRational rational) { return rational.num > 0 && rational.den > 0 ? av_q2d (rational) : 0; }

} // namespace

ClipFrameReader::ClipFrameReader (std::filesystem::path clip, media::InputFormat format, media::CodecContext codec,
                                  int streamIndex, int width, int height)
    : file (std::move (clip)), input (std::move (format)), decoder (std::move (codec)), stream (streamIndex),
      outputWidth (width), outputHeight (height)
{
    const AVStream& video = *input->streams[stream];
    // The base rate first: the average is derived from a length that may leave out the last frame.
    if (const double nominal = valueOf (video.r_frame_rate); nominal > 0)
        rate = nominal;
    else if (const double average = valueOf (video.avg_frame_rate); average > 0)
        rate = average;
    duration = streamDurationSeconds (*input, video);
}

ClipFrameReader::~ClipFrameReader() = default;

MediaResult<std::unique_ptr<ClipFrameReader>> ClipFrameReader::open (const std::filesystem::path& file,
                                                                     int width, int height)
{
    // 0 is let through here and stands for the clip's own size, filled in once the decoder is
    // open.
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return failure (MediaError { "Cannot read " + file.string() + " at " + std::to_string (width) + " x "
                                     + std::to_string (height) + ": not a picture size" });

    auto opened = openMediaInput (file);
    if (! opened)
        return failure (opened.error());
    auto input = std::move (opened).value();

    const auto info = describeMedia (*input);
    if (! info.video)
        return failure (MediaError { file.string() + " holds no video stream" });
    const AVStream& video = *input->streams[info.video->index];

    const AVCodec* codec = avcodec_find_decoder (video.codecpar->codec_id);
    if (codec == nullptr)
        return failure (MediaError { "No decoder for the " + info.video->codec + " video of " + file.string() });
    media::CodecContext decoder (avcodec_alloc_context3 (codec));
    if (decoder == nullptr)
        return failure (MediaError { "Cannot make a decoder for " + file.string() });
    if (const int status = avcodec_parameters_to_context (decoder.get(), video.codecpar); status < 0)
        return failure (mediaError ("Cannot set up the decoder for " + file.string(), status));
    decoder->pkt_timebase = video.time_base;
    // A clip plays beside the render loop: two threads are enough and leave the cores to it.
    decoder->thread_count = 2;
    if (const int status = avcodec_open2 (decoder.get(), codec, nullptr); status < 0)
        return failure (mediaError ("Cannot open the decoder for " + file.string(), status));

    if (decoder->width <= 0 || decoder->height <= 0)
        return failure (MediaError { file.string() + " holds a video stream without a picture size" });
    // Each side is filled in by itself: asking for 640 x 0 of a 1920 x 1080 clip reads it at 640 x
    // 1080.
    if (width == 0)
        width = decoder->width;
    if (height == 0)
        height = decoder->height;

    return std::unique_ptr<ClipFrameReader> (new ClipFrameReader (file, std::move (input), std::move (decoder),
                                                                  info.video->index, width, height));
}

// The decoder is asked for a picture before it is fed, so those it still holds come out first. The
// result is true with a picture in into, false when no more come, or an error. A looping clip of 3
// pictures gives three, meets the end of the stream, rewinds and gives the first again with pass
// one higher.
MediaResult<bool> ClipFrameReader::next (ClipFrame& into)
{
    for (;;)
    {
        const int received = avcodec_receive_frame (decoder.get(), decoded.get());
        if (received == 0)
        {
            auto converted = convert (into);
            av_frame_unref (decoded.get());
            if (! converted)
                return failure (converted.error());
            // Counted after convert, which uses the count as the index of the current picture,
            // from 0.
            ++framesThisPass;
            return true;
        }
        if (received == AVERROR_EOF)
        {
            // A pass without a single picture ends even a looping clip, which would otherwise
            // rewind for ever.
            if (! looping || framesThisPass == 0)
                return false;
            if (auto outcome = rewind(); ! outcome)
                return failure (outcome.error());
            continue;
        }
        if (received != AVERROR (EAGAIN))
            return failure (mediaError ("Cannot decode the video of " + file.string(), received));

        // The decoder has run out of input here; the loop comes round to ask it again once it has
        // been fed.
        auto fed = feed.feed (*input, *decoder, stream, file.string());
        if (! fed)
            return failure (fed.error());
        if (! *fed)
            return false;
    }
}

MediaResult<void> ClipFrameReader::rewind()
{
    const AVStream& video = *input->streams[stream];
    const auto start = video.start_time != AV_NOPTS_VALUE ? video.start_time : 0;
    // The backward flag seeks to a keyframe at or before the start, where decoding can begin.
    if (const int status = av_seek_frame (input.get(), stream, start, AVSEEK_FLAG_BACKWARD); status < 0)
        return failure (mediaError ("Cannot go back to the start of " + file.string(), status));
    // Also clears the end-of-stream state the drain left behind.
    avcodec_flush_buffers (decoder.get());
    feed.restart();
    ++pass;
    framesThisPass = 0;
    return {};
}

// Fills in the time and pass before the pixels, so after an error into may be partly overwritten.
MediaResult<void> ClipFrameReader::convert (ClipFrame& into)
{
    const AVStream& video = *input->streams[stream];
    const auto start = video.start_time != AV_NOPTS_VALUE ? video.start_time : 0;
    // Times count from the stream's start: with a start of 900 and a time base of 1/90000,
    // timestamp 3900 gives 3000 / 90000, about 0.033 seconds. Without a timestamp the index is
    // divided by the rate, so picture 50 at a rate of 25 gets 2 seconds.
    if (const auto timestamp = decoded->best_effort_timestamp; timestamp != AV_NOPTS_VALUE)
        into.seconds = static_cast<double> (timestamp - start) * av_q2d (video.time_base);
    else
        into.seconds = framesThisPass / rate;
    into.pass = pass;

    // The cached context is kept while the source format and size stay the same.
    SwsContext* cached = sws_getCachedContext (scaler.release(), decoded->width, decoded->height,
                                               static_cast<AVPixelFormat> (decoded->format), outputWidth,
                                               outputHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The handle gave up the old context above, so it must take the result, even a null one, to
    // own the right context again.
    scaler.reset (cached);
    if (cached == nullptr)
        return failure (MediaError { "Cannot convert the pictures of " + file.string() + " to RGBA" });

    into.picture.width = outputWidth;
    into.picture.height = outputHeight;
    into.picture.bytes.resize (static_cast<std::size_t> (outputWidth) * static_cast<std::size_t> (outputHeight) * 4);
    // A positive stride from the first byte keeps the top row first; at 640 wide the rows lie 2560
    // bytes apart.
    std::uint8_t* planes[4] = { into.picture.bytes.data(), nullptr, nullptr, nullptr };
    const int strides[4] = { outputWidth * 4, 0, 0, 0 };
    // sws_scale counts the rows it has put out, so the result is compared with outputHeight and
    // not with the source's height.
    if (const int rows = sws_scale (scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, planes, strides);
        rows != outputHeight)
        return failure (MediaError { "Cannot convert the pictures of " + file.string() + " to RGBA" });
    return {};
}

} // namespace qv
