/*
 * Writes an MP4 from a recording's video and, when the request names one, the audio of a second
 * file. H.264 video is copied packet by packet; other video is decoded, scaled to 4:2:0 and
 * encoded to H.264, while audio is decoded, resampled and encoded to AAC. Both tracks add their
 * streams to one output context before the header is written. A loop then steps whichever track is
 * behind in seconds until both are done, and the trailer completes the movie. Errors travel up as
 * results, and a failed or cancelled export removes the output it had begun.
 */
#include "platform/media/MovieExport.h"

#include "platform/Console.h"
#include "platform/media/MediaProbe.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <system_error>

namespace qv {
namespace {

using media::CodecContext;
using media::Frame;
using media::Packet;

MediaError outOfMemory() { return { "Out of memory for the export" }; }

// A new stream of the movie; printing the line the console shows when a track cannot be made.
AVStream* addStream (AVFormatContext& output)
{
    // The output context owns the stream, so the tracks hold a plain pointer to it and do not free
    // it.
    AVStream* stream = avformat_new_stream (&output, nullptr);
    if (stream == nullptr)
        consoleLine ("couldnt create track");
    return stream;
}

// Moves every packet the encoder has ready into the movie.
MediaResult<void> drainEncoder (AVCodecContext& encoder, AVStream& stream, AVFormatContext& output,
                                AVPacket& packet)
{
    // One frame sent to an encoder can yield no packet or several, so this reads until the encoder
    // has nothing more to give.
    for (;;)
    {
        const int status = avcodec_receive_packet (&encoder, &packet);
        // EAGAIN means the encoder wants another frame, EOF that it has been flushed to the end;
        // both finish the drain without an error.
        if (status == AVERROR (EAGAIN) || status == AVERROR_EOF)
            return {};
        if (status < 0)
            return failure (mediaError ("Cannot encode the movie", status));

        // Writing the header may change the stream's time base, so the encoder's times are
        // converted here. With an encoder at 1/30 and a stream at 1/15360, pts 2 becomes 1024.
        av_packet_rescale_ts (&packet, encoder.time_base, stream.time_base);
        packet.stream_index = stream.index;
        // The muxer takes over the packet's data and leaves the packet blank, even on failure, so
        // the loop can reuse it without an unref.
        if (const int written = av_interleaved_write_frame (&output, &packet); written < 0)
            return failure (mediaError ("Cannot write the movie", written));
    }
}

// Opens a decoder set up from an input stream's codec parameters. The caller owns the context; the
// stream is only read.
MediaResult<CodecContext> openDecoder (const AVStream& stream)
{
    const AVCodec* decoder = avcodec_find_decoder (stream.codecpar->codec_id);
    if (decoder == nullptr)
        return failure (MediaError { std::string ("No decoder for ") + avcodec_get_name (stream.codecpar->codec_id) });
    CodecContext context (avcodec_alloc_context3 (decoder));
    if (context == nullptr)
        return failure (outOfMemory());
    if (const int status = avcodec_parameters_to_context (context.get(), stream.codecpar); status < 0)
        return failure (mediaError ("Cannot read the codec settings", status));
    // The codec parameters do not carry the unit of the packet times, so the decoder is told it
    // separately, before it opens.
    context->pkt_timebase = stream.time_base;
    if (const int status = avcodec_open2 (context.get(), decoder, nullptr); status < 0)
        return failure (mediaError ("Cannot open the decoder", status));
    return context;
}

// The common part of the two tracks: reading the packets of one input stream.
class InputTrack
{
public:
    virtual ~InputTrack() = default;

    // Seconds of the track written so far.
    virtual double position() const = 0;
    // Writes the next part of the track; sets done after the last.
    virtual MediaResult<void> step (AVFormatContext& output) = 0;

    // Once this is set, writeMovie no longer steps the track.
    bool done = false;

protected:
    // Opens the file and picks its best stream of the kind: false when it has none.
    MediaResult<bool> openStream (const std::filesystem::path& file, AVMediaType kind)
    {
        source = file;
        auto opened = openMediaInput (file);
        if (! opened)
            return failure (opened.error());
        input = std::move (opened).value();

        // No particular stream is asked for, so FFmpeg chooses. A negative result is reported as
        // false, which the video track turns into an error and the audio track into a movie
        // without sound.
        const int index = av_find_best_stream (input.get(), kind, -1, -1, nullptr, 0);
        if (index < 0)
            return false;
        stream = input->streams[index];
        return true;
    }

    // The next packet of the stream, or false at the end of the file.
    MediaResult<bool> readPacket (AVPacket& packet)
    {
        for (;;)
        {
            const int status = av_read_frame (input.get(), &packet);
            if (status == AVERROR_EOF)
                return false;
            if (status < 0)
                return failure (mediaError ("Cannot read " + source.string(), status));
            if (packet.stream_index == stream->index)
                return true;
            // Each packet read carries a reference to its data, so one from another stream is
            // released before the next read. A packet returned with true is the caller's to
            // release or pass on.
            av_packet_unref (&packet);
        }
    }

    // Kept to name the file in read errors.
    std::filesystem::path source;
    // Owns the stream below, which is valid only as long as this input is open.
    media::InputFormat input;
    AVStream* stream = nullptr;
};

// Works in one of two modes, chosen once in open: copying passes H.264 packets through with new
// times, otherwise each packet goes through decoder, scaler and encoder. The decoder, encoder and
// frames exist only in the second mode.
class VideoTrack final : public InputTrack
{
public:
    MediaResult<void> open (const std::filesystem::path& file, AVFormatContext& output)
    {
        auto found = openStream (file, AVMEDIA_TYPE_VIDEO);
        if (! found)
            return failure (found.error());
        if (! *found)
            return failure (MediaError { "The recording has no video track" });
        // Subtracted from the times of the track so that the movie starts at zero. A stream
        // without a start time keeps its times unchanged.
        start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

        packet.reset (av_packet_alloc());
        if (packet == nullptr)
            return failure (outOfMemory());

        outputStream = addStream (output);
        if (outputStream == nullptr)
            return failure (MediaError { "couldnt create track" });

        // H.264 can go into the MP4 as it is, which saves a second encode and its loss of quality.
        copying = stream->codecpar->codec_id == AV_CODEC_ID_H264;
        return copying ? openCopy() : openTranscode (output);
    }

    double position() const override { return positionSeconds; }

    // Takes one input packet per call, so writeMovie can switch tracks and check for cancelling in
    // between. When transcoding, a call may write nothing, because the codecs hold pictures back.
    MediaResult<void> step (AVFormatContext& output) override
    {
        auto more = readPacket (*packet);
        if (! more)
            return failure (more.error());
        if (! *more)
        {
            // Copied packets are already with the muxer, but when transcoding the decoder and
            // encoder may still hold pictures that have to be flushed out.
            done = true;
            return copying ? MediaResult<void>() : flush (output);
        }

        if (copying)
        {
            shiftToZero (*packet);
            // The position is noted in the input's time base, so this comes after the shift and
            // before the rescale. A packet without a pts counts by its dts.
            noteTime (packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, stream->time_base);
            av_packet_rescale_ts (packet.get(), stream->time_base, outputStream->time_base);
            // The packet still carries its index in the recording, which need not match the index
            // of the movie's stream.
            packet->stream_index = outputStream->index;
            // The byte position refers to the recording and means nothing in the new file; -1
            // marks it unknown.
            packet->pos = -1;
            if (const int written = av_interleaved_write_frame (&output, packet.get()); written < 0)
                return failure (mediaError ("Cannot write the movie", written));
            return {};
        }

        const int sent = avcodec_send_packet (decoder.get(), packet.get());
        // The decoder keeps its own reference to what it needs. The packet must be empty again
        // because drainEncoder uses the same one for the encoder's output.
        av_packet_unref (packet.get());
        // A damaged packet is skipped rather than ending the export. The decoder is emptied after
        // each send, so it has room for the next packet.
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            return failure (mediaError ("Cannot decode the recording", sent));
        return encodeDecodedFrames (output);
    }

private:
    MediaResult<void> openCopy()
    {
        if (const int status = avcodec_parameters_copy (outputStream->codecpar, stream->codecpar); status < 0)
            return failure (mediaError ("Cannot copy the video track", status));
        // The tag belongs to the recording's container and may not be valid in MP4; zero lets the
        // muxer choose its own.
        outputStream->codecpar->codec_tag = 0;
        // Only a proposal to the muxer, which may settle on another time base when it writes the
        // header; step therefore rescales each packet.
        outputStream->time_base = stream->time_base;
        outputStream->avg_frame_rate = stream->avg_frame_rate;
        return {};
    }

    // Builds the decoder, encoder and reusable frame for video that is not H.264. The encoder must
    // be open before its parameters are copied to the output stream, since opening it fills in the
    // codec's header data.
    MediaResult<void> openTranscode (AVFormatContext& output)
    {
        auto opened = openDecoder (*stream);
        if (! opened)
            return failure (opened.error());
        decoder = std::move (opened).value();

        // libx264 is preferred by name; without it, whichever H.264 encoder FFmpeg offers is used.
        const AVCodec* h264 = avcodec_find_encoder_by_name ("libx264");
        if (h264 == nullptr)
            h264 = avcodec_find_encoder (AV_CODEC_ID_H264);
        if (h264 == nullptr)
            return failure (MediaError { "No H.264 encoder" });

        encoder.reset (avcodec_alloc_context3 (h264));
        decoded.reset (av_frame_alloc());
        converted.reset (av_frame_alloc());
        if (encoder == nullptr || decoded == nullptr || converted == nullptr)
            return failure (outOfMemory());

        // 4:2:0 needs even sides; an odd recording loses its last row or column.
        encoder->width = std::max (2, decoder->width & ~1);
        // Clearing the lowest bit rounds down to even, so 1081 becomes 1080. A side of 1 would
        // become 0 and is raised to 2.
        encoder->height = std::max (2, decoder->height & ~1);
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // Sharing the input stream's time base lets decoded times go to the encoder with only the
        // start subtracted.
        encoder->time_base = stream->time_base;
        encoder->framerate = av_guess_frame_rate (input.get(), stream, nullptr);
        encoder->sample_aspect_ratio = decoder->sample_aspect_ratio;
        // MP4 keeps the codec headers once for the whole track instead of in the stream of
        // packets. The flag has to be set before the encoder opens.
        if ((output.oformat->flags & AVFMT_GLOBALHEADER) != 0)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The result is ignored, so an encoder without such an option still opens with its own
        // defaults.
        av_opt_set (encoder->priv_data, "preset", "medium", 0);
        if (const int status = avcodec_open2 (encoder.get(), h264, nullptr); status < 0)
            return failure (mediaError ("Cannot open the H.264 encoder", status));
        if (const int status = avcodec_parameters_from_context (outputStream->codecpar, encoder.get()); status < 0)
            return failure (mediaError ("Cannot describe the video track", status));
        outputStream->time_base = encoder->time_base;

        // One frame is allocated here and refilled for each picture, as the encoder's size and
        // format stay fixed.
        converted->format = encoder->pix_fmt;
        converted->width = encoder->width;
        converted->height = encoder->height;
        if (const int status = av_frame_get_buffer (converted.get(), 0); status < 0)
            return failure (mediaError ("Cannot allocate a video frame", status));
        return {};
    }

    // With a start of 9000, a pts of 9000 becomes 0 and a dts of 6000 becomes -3000. Unset times
    // are left alone, since subtracting from the marker value would turn it into a false time.
    void shiftToZero (AVPacket& moved) const
    {
        if (moved.pts != AV_NOPTS_VALUE)
            moved.pts -= start;
        if (moved.dts != AV_NOPTS_VALUE)
            moved.dts -= start;
    }

    // Packets come in decode order, so their pts can jump back: at 1/30, the times 0, 4, 2 leave
    // the position at 4/30 s. Taking the maximum keeps it from falling, which the choice of track
    // and the progress depend on.
    void noteTime (std::int64_t timestamp, AVRational timeBase)
    {
        if (timestamp != AV_NOPTS_VALUE)
            positionSeconds = std::max (positionSeconds, static_cast<double> (timestamp) * av_q2d (timeBase));
    }

    // Empties the decoder: each picture is scaled into the shared frame, given a time and encoded,
    // and the resulting packets are written before the next picture is fetched.
    MediaResult<void> encodeDecodedFrames (AVFormatContext& output)
    {
        for (;;)
        {
            const int status = avcodec_receive_frame (decoder.get(), decoded.get());
            if (status == AVERROR (EAGAIN) || status == AVERROR_EOF)
                return {};
            if (status < 0)
                return failure (mediaError ("Cannot decode the recording", status));

            // This call reuses the old context if nothing changed, or frees it and makes a new
            // one, for instance when the picture size changes midway. Ownership is released first
            // so that the handle does not free it a second time.
            SwsContext* next = sws_getCachedContext (scaler.release(), decoded->width, decoded->height,
                                                     static_cast<AVPixelFormat> (decoded->format), encoder->width,
                                                     encoder->height, encoder->pix_fmt, SWS_BICUBIC, nullptr,
                                                     nullptr, nullptr);
            scaler.reset (next);
            if (scaler == nullptr)
                return failure (MediaError { "Cannot convert the recording's frames" });
            // The encoder may still hold the previous picture's buffer. This gives the frame a
            // fresh one in that case; otherwise scaling would overwrite a picture waiting to be
            // encoded.
            if (const int writable = av_frame_make_writable (converted.get()); writable < 0)
                return failure (mediaError ("Cannot prepare a video frame", writable));
            sws_scale (scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, converted->data,
                       converted->linesize);

            // Frames without a time follow the last one; times never go backwards.
            std::int64_t time = decoded->best_effort_timestamp;
            time = time == AV_NOPTS_VALUE ? lastTime + 1 : time - start;
            // With a start of 100 and lastTime 7, a picture without a time gets 8, and one stamped
            // 105 gives 5, which is raised to 8. The encoder thus sees strictly rising times.
            time = std::max (time, lastTime + 1);
            lastTime = time;
            converted->pts = time;
            noteTime (time, encoder->time_base);
            av_frame_unref (decoded.get());

            if (const int sent = avcodec_send_frame (encoder.get(), converted.get()); sent < 0)
                return failure (mediaError ("Cannot encode the video track", sent));
            if (auto outcome = drainEncoder (*encoder, *outputStream, output, *packet); ! outcome)
                return outcome;
        }
    }

    // The null packet makes the decoder release its delayed pictures, and these must all reach the
    // encoder before the null frame ends it. After that neither codec takes more input.
    MediaResult<void> flush (AVFormatContext& output)
    {
        avcodec_send_packet (decoder.get(), nullptr);
        if (auto outcome = encodeDecodedFrames (output); ! outcome)
            return outcome;
        avcodec_send_frame (encoder.get(), nullptr);
        return drainEncoder (*encoder, *outputStream, output, *packet);
    }

    AVStream* outputStream = nullptr;
    bool copying = false;
    std::int64_t start = 0;
    // Starts at -1 so that the first picture may have time 0.
    std::int64_t lastTime = -1;
    double positionSeconds = 0;
    // Holds the input packet during a step and, when transcoding, the encoder's packets
    // afterwards.
    Packet packet;
    CodecContext decoder;
    CodecContext encoder;
    Frame decoded;
    Frame converted;
    media::Scaler scaler;
};

// Runs audio through decoder, resampler, FIFO and encoder. The FIFO is needed because decoded
// frames rarely match the fixed number of samples the AAC encoder takes at a time.
class AudioTrack final : public InputTrack
{
public:
    // False when the file holds no audio stream: the movie goes without audio.
    MediaResult<bool> open (const std::filesystem::path& file, AVFormatContext& output)
    {
        auto found = openStream (file, AVMEDIA_TYPE_AUDIO);
        // Passes on either the error or the plain false for a file without audio.
        if (! found || ! *found)
            return found;

        auto decoderOpened = openDecoder (*stream);
        if (! decoderOpened)
            return failure (decoderOpened.error());
        decoder = std::move (decoderOpened).value();
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        {
            // The count is read before the uninit, which clears it. Some files give only a number
            // of channels; the resampler is then given the usual layout for it, such as stereo for
            // 2.
            const int channels = decoder->ch_layout.nb_channels;
            av_channel_layout_uninit (&decoder->ch_layout);
            av_channel_layout_default (&decoder->ch_layout, channels);
        }

        if (auto outcome = openEncoder (output); ! outcome)
            return failure (outcome.error());
        return true;
    }

    double position() const override
    {
        // Counts samples handed to the encoder: 96000 at 48 kHz is 2 seconds. A movie without
        // audio has no encoder, yet writeMovie still asks for this position in its progress.
        return encoder ? static_cast<double> (samplesSent) / encoder->sample_rate : 0;
    }

    MediaResult<void> step (AVFormatContext& output) override
    {
        auto more = readPacket (*packet);
        if (! more)
            return failure (more.error());
        if (! *more)
        {
            done = true;
            return flush (output);
        }
        const int sent = avcodec_send_packet (decoder.get(), packet.get());
        av_packet_unref (packet.get());
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            return failure (mediaError ("Cannot decode the audio", sent));
        return convertDecodedFrames (output, false);
    }

private:
    MediaResult<void> openEncoder (AVFormatContext& output)
    {
        const AVCodec* aac = avcodec_find_encoder (AV_CODEC_ID_AAC);
        if (aac == nullptr)
            return failure (MediaError { "No AAC encoder" });

        encoder.reset (avcodec_alloc_context3 (aac));
        packet.reset (av_packet_alloc());
        decoded.reset (av_frame_alloc());
        if (encoder == nullptr || packet == nullptr || decoded == nullptr)
            return failure (outOfMemory());

        // The file's own rate when AAC has it, else 48 kHz; mono stays mono, more becomes stereo.
        int rate = 48000;
        // The list ends with a zero. A 44100 Hz file keeps its rate, a 192000 Hz one becomes
        // 48000, and an encoder that gives no list also leaves 48000.
        for (const int* supported = aac->supported_samplerates; supported != nullptr && *supported != 0; ++supported)
            if (*supported == decoder->sample_rate)
                rate = decoder->sample_rate;
        encoder->sample_rate = rate;
        encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default (&encoder->ch_layout, decoder->ch_layout.nb_channels == 1 ? 1 : 2);
        // 64 kbit/s per channel: 64000 for mono, 128000 for stereo.
        encoder->bit_rate = 64000 * encoder->ch_layout.nb_channels;
        // One tick is one sample, so a running sample count serves directly as the pts.
        encoder->time_base = AVRational { 1, rate };
        if ((output.oformat->flags & AVFMT_GLOBALHEADER) != 0)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int status = avcodec_open2 (encoder.get(), aac, nullptr); status < 0)
            return failure (mediaError ("Cannot open the AAC encoder", status));

        outputStream = addStream (output);
        if (outputStream == nullptr)
            return failure (MediaError { "couldnt create track" });
        if (const int status = avcodec_parameters_from_context (outputStream->codecpar, encoder.get()); status < 0)
            return failure (mediaError ("Cannot describe the audio track", status));
        outputStream->time_base = encoder->time_base;

        SwrContext* raw = nullptr;
        // The output's layout, format and rate come first, then the input's. The context is made
        // through a raw pointer and handed to its owner right after.
        if (const int status = swr_alloc_set_opts2 (&raw, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                                    &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0,
                                                    nullptr);
            status < 0)
            return failure (mediaError ("Cannot convert the audio", status));
        resampler.reset (raw);
        if (const int status = swr_init (resampler.get()); status < 0)
            return failure (mediaError ("Cannot convert the audio", status));

        // 4096 samples is only the starting size; the FIFO grows when a write needs more.
        fifo.reset (av_audio_fifo_alloc (encoder->sample_fmt, encoder->ch_layout.nb_channels, 4096));
        if (fifo == nullptr)
            return failure (outOfMemory());
        return {};
    }

    // Resamples one decoded frame (none: what the resampler still holds) into the FIFO.
    MediaResult<void> resample (const AVFrame* frame)
    {
        const int inputSamples = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound that includes samples still held inside the resampler, so the buffer
        // below can take all of the output.
        const int room = swr_get_out_samples (resampler.get(), inputSamples);
        if (room <= 0)
            return {};

        Frame out (av_frame_alloc());
        if (out == nullptr)
            return failure (outOfMemory());
        out->format = encoder->sample_fmt;
        out->sample_rate = encoder->sample_rate;
        out->nb_samples = room;
        if (av_channel_layout_copy (&out->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer (out.get(), 0) < 0)
            return failure (outOfMemory());

        // May produce fewer samples than there is room for, and only that many go into the FIFO. A
        // null input with zero samples drains the resampler.
        const int converted = swr_convert (resampler.get(), out->data, room,
                                           frame != nullptr ? const_cast<const std::uint8_t**> (frame->extended_data) : nullptr,
                                           inputSamples);
        if (converted < 0)
            return failure (mediaError ("Cannot convert the audio", converted));
        if (converted > 0 && av_audio_fifo_write (fifo.get(), reinterpret_cast<void**> (out->data), converted) < converted)
            return failure (outOfMemory());
        return {};
    }

    // Encodes whole encoder frames from the FIFO, and the last short one too when ending.
    MediaResult<void> encodeQueued (AVFormatContext& output, bool ending)
    {
        // An encoder that reports 0 accepts any size, and 1024 samples are used then.
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        // With 2500 samples queued and a frame size of 1024, two chunks go out and 452 samples
        // wait for more input; when ending, they are sent as a short last chunk.
        while (av_audio_fifo_size (fifo.get()) >= frameSize || (ending && av_audio_fifo_size (fifo.get()) > 0))
        {
            // Each chunk has buffers of its own, because the encoder may keep a frame after it was
            // sent.
            Frame chunk (av_frame_alloc());
            if (chunk == nullptr)
                return failure (outOfMemory());
            chunk->nb_samples = std::min (frameSize, av_audio_fifo_size (fifo.get()));
            chunk->format = encoder->sample_fmt;
            chunk->sample_rate = encoder->sample_rate;
            if (av_channel_layout_copy (&chunk->ch_layout, &encoder->ch_layout) < 0
                || av_frame_get_buffer (chunk.get(), 0) < 0)
                return failure (outOfMemory());
            if (av_audio_fifo_read (fifo.get(), reinterpret_cast<void**> (chunk->data), chunk->nb_samples) < chunk->nb_samples)
                return failure (MediaError { "Cannot queue the audio" });

            // The pts is the number of samples sent before this chunk: 0, then 1024, then 2048.
            chunk->pts = samplesSent;
            samplesSent += chunk->nb_samples;
            if (const int sent = avcodec_send_frame (encoder.get(), chunk.get()); sent < 0)
                return failure (mediaError ("Cannot encode the audio", sent));
            if (auto outcome = drainEncoder (*encoder, *outputStream, output, *packet); ! outcome)
                return outcome;
        }
        return {};
    }

    // Resamples everything the decoder has ready into the FIFO, then encodes from it. When ending,
    // the decoder must already have been sent its null packet.
    MediaResult<void> convertDecodedFrames (AVFormatContext& output, bool ending)
    {
        for (;;)
        {
            const int status = avcodec_receive_frame (decoder.get(), decoded.get());
            if (status == AVERROR (EAGAIN) || status == AVERROR_EOF)
                break;
            if (status < 0)
                return failure (mediaError ("Cannot decode the audio", status));
            auto resampled = resample (decoded.get());
            av_frame_unref (decoded.get());
            if (! resampled)
                return resampled;
        }
        // The resampler's remainder follows the last decoded frame and must be queued before
        // encodeQueued sends the short final chunk, or the end of the sound would be lost.
        if (ending)
            if (auto outcome = resample (nullptr); ! outcome)
                return outcome;
        return encodeQueued (output, ending);
    }

    MediaResult<void> flush (AVFormatContext& output)
    {
        avcodec_send_packet (decoder.get(), nullptr);
        if (auto outcome = convertDecodedFrames (output, true); ! outcome)
            return outcome;
        // Comes after the last chunk, since the encoder takes no frames once it has been told to
        // end.
        avcodec_send_frame (encoder.get(), nullptr);
        return drainEncoder (*encoder, *outputStream, output, *packet);
    }

    AVStream* outputStream = nullptr;
    std::int64_t samplesSent = 0;
    Packet packet;
    CodecContext decoder;
    CodecContext encoder;
    Frame decoded;
    media::Resampler resampler;
    media::AudioFifo fifo;
};

// Serves only the progress display, so a file that cannot be probed or lacks the stream counts as
// 0 instead of failing the export.
double durationOf (const std::filesystem::path& file, bool video)
{
    auto probed = probeMedia (file);
    if (probed)
        if (const auto& stream = video ? probed->video : probed->audio)
            return stream->durationSeconds;
    return 0;
}

// Sets created once the output file is open, so that the caller knows whether a failure leaves a
// file behind.
MediaResult<void> writeMovie (const MovieExportRequest& request, bool& created)
{
    AVFormatContext* raw = nullptr;
    // The format is named outright, so the result is MP4 whatever the path's extension.
    if (const int status = avformat_alloc_output_context2 (&raw, nullptr, "mp4", request.output.c_str()); status < 0)
        return failure (mediaError ("Cannot make the movie", status));
    media::OutputFormat output (raw);

    VideoTrack video;
    if (auto outcome = video.open (request.video, *output); ! outcome)
        return outcome;

    AudioTrack audio;
    // A missing audio track counts as finished from the start, so the loop below needs no separate
    // case for it.
    audio.done = true;
    if (request.audio)
    {
        auto opened = audio.open (*request.audio, *output);
        if (! opened)
            return failure (opened.error());
        audio.done = ! *opened;
    }

    // Opened only after both tracks are set up, so an unreadable input or a missing encoder fails
    // before the output path is touched.
    if (const int status = avio_open (&output->pb, request.output.c_str(), AVIO_FLAG_WRITE); status < 0)
        return failure (mediaError ("Cannot create " + request.output.string(), status));
    created = true;
    // All streams must have been added by now. The muxer may alter their time bases here, which is
    // why packets are rescaled as they are written.
    if (const int status = avformat_write_header (output.get(), nullptr); status < 0)
        return failure (mediaError ("Cannot start the movie", status));

    // Durations are added because progress adds both positions: with 10 s of video and 8 s of
    // audio, positions 5 and 4 give 9/18, or half. The audio path is read only if its track
    // opened, which implies the request has one.
    const double total = durationOf (request.video, true) + (audio.done ? 0.0 : durationOf (*request.audio, false));
    float reported = 0;

    // The track that lags behind goes next, so the file interleaves without long buffering.
    while (! video.done || ! audio.done)
    {
        if (request.isCancelled && request.isCancelled())
            return failure (MediaError { "The export was cancelled" });

        // With video at 2.0 s and audio at 1.5 s, audio goes next; on a tie, video does. When one
        // track is done, the other is taken whatever its position.
        InputTrack& next = audio.done || (! video.done && video.position() <= audio.position())
            ? static_cast<InputTrack&> (video) : static_cast<InputTrack&> (audio);
        if (auto outcome = next.step (*output); ! outcome)
            return outcome;

        if (request.progress && total > 0)
        {
            // Capped at 1, as the positions can run past the probed durations.
            const auto done = static_cast<float> (std::min (1.0, (video.position() + audio.position()) / total));
            // Reports only steps of at least one percent, which keeps the callback to about a
            // hundred calls however many packets there are.
            if (done >= reported + 0.01f)
            {
                reported = done;
                request.progress (done);
            }
        }
    }

    // Writes out packets still waiting to be interleaved and the MP4 index, without which players
    // cannot open the file.
    if (const int status = av_write_trailer (output.get()); status < 0)
        return failure (mediaError ("Cannot complete the movie", status));
    // Closed here by hand so that a late write error, such as a full disk, fails the export
    // instead of going unnoticed.
    if (const int status = avio_closep (&output->pb); status < 0)
        return failure (mediaError ("Cannot close the movie", status));
    // Sent only after the file is closed. It is also the one report made when the total duration
    // is unknown.
    if (request.progress)
        request.progress (1.0f);
    return {};
}

} // namespace

MediaResult<void> exportMovie (const MovieExportRequest& request)
{
    bool created = false;
    auto written = writeMovie (request, created);
    // Only a file this export made is removed, never one that stood in the way.
    if (! written && created)
    {
        // A failed removal is ignored so that the caller still receives the error that stopped the
        // export.
        std::error_code ignored;
        std::filesystem::remove (request.output, ignored);
    }
    return written;
}

} // namespace qv
