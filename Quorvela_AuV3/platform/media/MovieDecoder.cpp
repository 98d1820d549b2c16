/*
 * Opens a local or https movie and gives out the pictures of its first video stream, by index or
 * one after another. Each request runs through decodeNext(), which leaves a picture in `decoded`
 * (for Hap, a packet still to be read in `packet`) and its number in `decodedIndex`; then
 * deliver(), which hands it over in a form that `forms` allows; then releaseDecoded(). `current`
 * holds the last index given out and lets frame() choose between decoding on and seekBefore(). The
 * index arithmetic relies on open() having refused movies without a positive frame rate.
 */
#include "platform/media/MovieDecoder.h"

#include "platform/media/HapPixels.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/SliceWorkers.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>
#include <cctype>
#include <limits>

namespace qv {

namespace {

// Forward steps up to this many frames decode on; longer ones seek.
constexpr std::int64_t longestDecodeForward = 48;

bool isRemote (const std::string& location) { return location.rfind ("https://", 0) == 0; }

bool hasOtherScheme (const std::string& location)
{
    const auto colon = location.find ("://");
    if (colon == std::string::npos)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (! std::isalnum (static_cast<unsigned char> (location[i])) && location[i] != '+' && location[i] != '-'
            && location[i] != '.')
            return false;
    return ! isRemote (location);
}

// Threads for the slices of one picture: as many as asked, but no more than the processors this
// process may run on at once (more would only take turns, each turn a wake-up and a switch).
int sliceThreads (int asked)
{
    // At most 16 whatever the machine has. With 8 processors, asking for 4 gives 4, asking for 12
    // gives 8, and 0 or less gives 8.
    const int processors = std::clamp (av_cpu_count(), 1, 16);
    return asked > 0 ? std::min (asked, processors) : processors;
}

struct DictionaryDeleter
{
    void operator() (AVDictionary* dictionary) const noexcept { av_dict_free (&dictionary); }
};

} // namespace

// The converter is built from threadCount, so threadCount must be declared before it in the class.
// `stream` must be a valid index into the format's streams.
MovieDecoder::MovieDecoder (std::string where, media::InputFormat format, media::CodecContext codec, int streamIndex,
                            PictureForms pictureForms, int threads)
    : location (std::move (where)), input (std::move (format)), decoder (std::move (codec)),
      threadCount (sliceThreads (threads)), converter (threadCount), stream (streamIndex),
      forms (pictureForms)
{
    const AVStream& video = *input->streams[stream];
    isHap = video.codecpar->codec_id == AV_CODEC_ID_HAP;
    startTime = video.start_time != AV_NOPTS_VALUE ? video.start_time : 0;

    // The same choice of rate as in open(), so the rate checked there is the one every index is
    // computed with.
    AVRational rate = video.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = video.avg_frame_rate;
    movie.frameRate = rate;
    movie.framesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d (rate) : 0;
    movie.width = decoder->width;
    movie.height = decoder->height;
    movie.codec = avcodec_get_name (video.codecpar->codec_id);
    movie.durationSeconds = streamDurationSeconds (*input, video);
    // The container's own count wins; otherwise it is worked out from the duration. The small
    // addition keeps a product that rounding left just under a whole number, such as 299.9999999,
    // from losing its last frame: it gives 300, not 299.
    if (video.nb_frames > 0)
        movie.totalFrames = video.nb_frames;
    else if (movie.durationSeconds > 0 && movie.framesPerSecond > 0)
        movie.totalFrames = static_cast<std::int64_t> (std::floor (movie.durationSeconds * movie.framesPerSecond + 1e-6));
    // The other way round for a stream with a frame count but no duration: 300 frames at 25 per
    // second make 12 s.
    if (movie.durationSeconds <= 0 && movie.totalFrames > 0 && movie.framesPerSecond > 0)
        movie.durationSeconds = static_cast<double> (movie.totalFrames) / movie.framesPerSecond;
}

MovieDecoder::~MovieDecoder() = default;

MediaResult<std::unique_ptr<MovieDecoder>> MovieDecoder::open (const std::string& location, int threads, PictureForms forms)
{
    if (location.empty())
        return failure (MediaError { "No movie to open" });
    if (hasOtherScheme (location))
        return failure (MediaError { "Cannot open " + location + ": only local files and https addresses play" });

    AVDictionary* rawOptions = nullptr;
    // A movie from outside reaches no protocol beyond the ones its own kind needs, so a playlist
    // or a reference inside it cannot make the player read local files or other hosts' services.
    av_dict_set (&rawOptions, "protocol_whitelist", isRemote (location) ? "https,tls,tcp" : "file", 0);
    std::unique_ptr<AVDictionary, DictionaryDeleter> options (rawOptions);

    AVFormatContext* raw = nullptr;
    // avformat_open_input takes the dictionary by pointer, frees it and puts the unused entries in
    // its place. The owner therefore lets go before the call and takes whatever is left
    // afterwards, on failure too.
    AVDictionary* passed = options.release();
    const int opened = avformat_open_input (&raw, location.c_str(), nullptr, &passed);
    options.reset (passed);
    if (opened < 0)
        return failure (mediaError ("Cannot open " + location, opened));
    media::InputFormat format (raw);
    if (const int status = avformat_find_stream_info (format.get(), nullptr); status < 0)
        return failure (mediaError ("Cannot read the streams of " + location, status));

    const auto described = describeMedia (*format);
    if (! described.video)
        return failure (MediaError { "Error: No video tracks found." });
    const AVStream& video = *format->streams[described.video->index];
    const AVRational rate = video.r_frame_rate.num > 0 && video.r_frame_rate.den > 0 ? video.r_frame_rate : video.avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return failure (MediaError { "Error: Invalid frame rate." });

    const AVCodec* codec = avcodec_find_decoder (video.codecpar->codec_id);
    if (codec == nullptr)
        return failure (MediaError { "No decoder for the " + described.video->codec + " video of " + location });
    media::CodecContext context (avcodec_alloc_context3 (codec));
    if (context == nullptr)
        return failure (MediaError { "Cannot make a decoder for " + location });
    if (const int status = avcodec_parameters_to_context (context.get(), video.codecpar); status < 0)
        return failure (mediaError ("Cannot set up the decoder for " + location, status));
    // Tells the decoder the unit of the packets' timestamps, which it needs for the timestamps it
    // puts on its frames.
    context->pkt_timebase = video.time_base;
    // The number as asked, not limited by sliceThreads(); 0 lets FFmpeg choose.
    context->thread_count = threads;
    if (const int status = avcodec_open2 (context.get(), codec, nullptr); status < 0)
        return failure (mediaError ("Cannot open the decoder for " + location, status));
    // Checked once the codec is open, when its dimensions are set. The constructor copies them
    // into `movie`, and the Hap path sizes its buffers from there without another check.
    if (context->width <= 0 || context->height <= 0 || context->width > maxSide || context->height > maxSide)
        return failure (MediaError { location + " holds a picture of " + std::to_string (context->width) + " x "
                                     + std::to_string (context->height) + ", outside 1 to "
                                     + std::to_string (maxSide) + " a side" });

    return std::unique_ptr<MovieDecoder> (
        new MovieDecoder (location, std::move (format), std::move (context), described.video->index, forms, threads));
}

// Ticks to the nearest frame number, counted from the stream's start. With a 1/15360 time base, 30
// frames per second and a start of 0, timestamp 1024 is frame 2; a timestamp a few ticks off still
// rounds to 2.
std::int64_t MovieDecoder::indexOf (std::int64_t timestamp) const
{
    const AVStream& video = *input->streams[stream];
    return av_rescale_q_rnd (timestamp - startTime, video.time_base, av_inv_q (movie.frameRate),
                             static_cast<AVRounding> (AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Moves on by one picture: true when there is one, false at the end of the stream. Hap stops at
// the compressed packet, so frames that frame() passes over cost no decoding.
MediaResult<bool> MovieDecoder::decodeNext()
{
    if (isHap)
        return readNextPacket();
    for (;;)
    {
        // Ask for a finished frame first and feed only on EAGAIN, since one packet may yield no
        // frame yet or several. The loop ends with a frame, the end or an error.
        const int received = avcodec_receive_frame (decoder.get(), decoded.get());
        if (received == 0)
        {
            const auto timestamp = decoded->best_effort_timestamp;
            // A frame without a timestamp is taken as the one following the last.
            decodedIndex = timestamp != AV_NOPTS_VALUE ? indexOf (timestamp) : decodedIndex + 1;
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR (EAGAIN))
            return failure (mediaError ("Cannot decode the video of " + location, received));

        auto fed = feed.feed (*input, *decoder, stream, location);
        if (! fed)
            return failure (fed.error());
        if (! *fed)
            return false;
    }
}

MediaResult<bool> MovieDecoder::readNextPacket()
{
    // Every Hap frame is a key frame of its own, stored in presentation order.
    av_packet_unref (packet.get());
    for (;;)
    {
        if (const int read = av_read_frame (input.get(), packet.get()); read == AVERROR_EOF)
            return false;
        else if (read < 0)
            return failure (mediaError ("Cannot read " + location, read));
        if (packet->stream_index == stream)
            break;
        // Packets of other streams, such as sound, are dropped here; each must be released before
        // the packet is filled again.
        av_packet_unref (packet.get());
    }
    const auto timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    decodedIndex = timestamp != AV_NOPTS_VALUE ? indexOf (timestamp) : decodedIndex + 1;
    return true;
}

// Sends the one packet held and expects its picture straight away: a decoder that asks for more
// input counts as a failure here.
MediaResult<void> MovieDecoder::decodePacket()
{
    av_frame_unref (decoded.get());
    if (const int sent = avcodec_send_packet (decoder.get(), packet.get()); sent < 0)
        return failure (mediaError ("Cannot decode the video of " + location, sent));
    if (const int received = avcodec_receive_frame (decoder.get(), decoded.get()); received < 0)
        return failure (mediaError ("Cannot decode the video of " + location, received));
    return {};
}

// Call it after deliver(), not before: the Hap path reads the packet's bytes in place.
void MovieDecoder::releaseDecoded() noexcept
{
    av_frame_unref (decoded.get());
    av_packet_unref (packet.get());
}

SliceWorkers& MovieDecoder::sliceWorkers()
{
    // Made on first use, which only the Hap path in deliver() brings about, so movies in other
    // codecs do not start these threads.
    if (workers == nullptr)
        workers = std::make_unique<SliceWorkers> (threadCount);
    return *workers;
}

MediaResult<void> MovieDecoder::deliver (VideoPicture& out)
{
    out.width = movie.width;
    out.height = movie.height;
    if (isHap)
    {
        // The textures go to the GPU as they are where it takes them; otherwise their blocks are
        // decoded here straight into the picture's RGBA.
        const std::span<const std::uint8_t> data (packet->data, static_cast<std::size_t> (packet->size));
        // Textures that are only a step towards RGBA go into the member hapBlocks, leaving the
        // caller's out.hap alone.
        auto& textures = forms.hapTextures ? out.hap : hapBlocks;
        auto read = readHapFrame (data, movie.width, movie.height, textures, &sliceWorkers());
        if (read && forms.hapTextures)
        {
            out.form = PictureForm::hapTextures;
            return {};
        }
        if (read)
        {
            out.form = PictureForm::rgba;
            out.rgba.width = movie.width;
            out.rgba.height = movie.height;
            out.rgba.bytes.resize (static_cast<std::size_t> (movie.width) * static_cast<std::size_t> (movie.height) * 4);
            return decodeHapPixels (textures, movie.width, movie.height, out.rgba.bytes, sliceWorkers());
        }
        // A frame in a texture format the engine does not read goes through FFmpeg instead.
        if (auto decodedPacket = decodePacket(); ! decodedPacket)
            return failure (MediaError { read.error().message + "; " + decodedPacket.error().message });
    }

    // Taken from the frame itself, as a stream may change its picture size midway.
    out.width = decoded->width;
    out.height = decoded->height;
    if (forms.yuvPlanes)
        if (const auto layout = yuvLayoutOf (decoded->format))
        {
            if (decoded->width <= 0 || decoded->height <= 0 || decoded->width > maxSide || decoded->height > maxSide)
                return failure (MediaError { "A picture of " + location + " has no size within " + std::to_string (maxSide) });
            // av_frame_ref needs an empty target, or the picture held there before would leak. The
            // new reference shares the decoder's buffers instead of copying them, and keeps them
            // alive after releaseDecoded().
            av_frame_unref (out.yuv.frame.get());
            if (const int status = av_frame_ref (out.yuv.frame.get(), decoded.get()); status < 0)
                return failure (mediaError ("Cannot keep a picture of " + location, status));
            out.yuv.layout = *layout;
            out.yuv.encoding = colourEncodingOf (*decoded);
            out.form = PictureForm::yuvPlanes;
            return {};
        }
    out.form = PictureForm::rgba;
    return convert (out.rgba);
}

// Goes to a key frame at or before the index, so frame() still has to decode on to the one wanted.
// Index 60 at 30 frames per second is tick 30720 of a 1/15360 time base, plus the start time.
MediaResult<void> MovieDecoder::seekBefore (std::int64_t index)
{
    const AVStream& video = *input->streams[stream];
    const auto target = startTime + av_rescale_q (index, av_inv_q (movie.frameRate), video.time_base);
    if (const int status = av_seek_frame (input.get(), stream, target, AVSEEK_FLAG_BACKWARD); status < 0)
        return failure (mediaError ("Cannot seek in " + location, status));
    // Frames from the old position must not come out after the jump, so the decoder is emptied and
    // the feed restarted. With `current` at -1, the next frame() seeks again unless a picture has
    // been given out by then.
    avcodec_flush_buffers (decoder.get());
    feed.restart();
    releaseDecoded();
    current = -1;
    decodedIndex = -1;
    return {};
}

MediaResult<bool> MovieDecoder::frame (std::int64_t index, VideoPicture& out)
{
    if (index < 0)
        return false;

    // The frame given out last is decoded again: the decoder keeps no copy of its picture.
    const bool forward = current >= 0 && index > current && index - current <= longestDecodeForward;
    // With frame 100 given last, 101 to 148 decode on; 149, 100 itself and anything earlier seek.
    if (! forward)
        if (auto sought = seekBefore (index); ! sought)
            return failure (sought.error());

    for (;;)
    {
        auto step = decodeNext();
        if (! step)
            return failure (step.error());
        if (! *step)
            return false;
        // At or past the index, not just equal: where timestamps skip a number, the first picture
        // after the gap is given instead of running to the end.
        if (decodedIndex >= index)
            break;
        releaseDecoded();
    }
    // The result is kept until the picture is released, so a failed delivery releases it as well.
    auto delivered = deliver (out);
    releaseDecoded();
    if (! delivered)
        return failure (delivered.error());
    current = index;
    return true;
}

// Takes whatever picture follows the decoder's position, without seeking. `index` is written only
// on success, and `current` with it, so a later frame() can decode on from here.
MediaResult<bool> MovieDecoder::next (VideoPicture& out, std::int64_t& index)
{
    auto step = decodeNext();
    if (! step)
        return failure (step.error());
    if (! *step)
        return false;
    auto delivered = deliver (out);
    releaseDecoded();
    if (! delivered)
        return failure (delivered.error());
    current = index = decodedIndex;
    return true;
}

void MovieDecoder::setForms (PictureForms newForms) noexcept
{
    // Hap packets are read the same way for either form, and other codecs decode the same way:
    // the next picture simply comes in the new form.
    forms = newForms;
}

// Runs a VideoPicture request on the caller's RGBA buffer. Other forms are refused first, because
// deliver() would then fill planes or textures and leave the RGBA untouched.
template <class Picture>
MediaResult<bool> MovieDecoder::inRgba (Picture&& decode, RgbaFrame& out)
{
    if (forms.yuvPlanes || forms.hapTextures)
        return failure (MediaError { "The decoder of " + location + " gives other pictures than RGBA" });
    VideoPicture picture;
    // The buffer is lent to the picture so its storage is used again, and swapped back whether the
    // request succeeded or not.
    std::swap (picture.rgba, out);
    auto found = decode (picture);
    std::swap (picture.rgba, out);
    return found;
}

MediaResult<bool> MovieDecoder::frame (std::int64_t index, RgbaFrame& out)
{
    // The argument is a VideoPicture, so this calls the other overload and not itself.
    return inRgba ([&] (VideoPicture& picture) { return frame (index, picture); }, out);
}

MediaResult<bool> MovieDecoder::next (RgbaFrame& out, std::int64_t& index)
{
    return inRgba ([&] (VideoPicture& picture) { return next (picture, index); }, out);
}

MediaResult<void> MovieDecoder::convert (RgbaFrame& out)
{
    const int width = decoded->width;
    const int height = decoded->height;
    // The size is that of this frame, not the one open() checked. The limit also bounds the byte
    // count below, four for each pixel.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return failure (MediaError { "A picture of " + location + " has no size within " + std::to_string (maxSide) });
    out.width = width;
    out.height = height;
    // A picture of the size the buffer had keeps its storage: no fresh memory per frame.
    out.bytes.resize (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4);
    if (! converter.convert (*decoded, out.bytes))
        return failure (MediaError { "Cannot convert the pictures of " + location + " to RGBA" });
    return {};
}

} // namespace qv
