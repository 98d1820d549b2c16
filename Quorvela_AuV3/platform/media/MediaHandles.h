#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

// Owners of the FFmpeg objects the media layer uses: each frees its object with the library's
// own release function, so no early return leaks one.

namespace qv::media {

struct InputFormatDeleter
{
    void operator() (AVFormatContext* context) const noexcept { avformat_close_input (&context); }
};

// An output context with its file: the file is closed (when it was opened) before the context goes.
struct OutputFormatDeleter
{
    void operator() (AVFormatContext* context) const noexcept
    {
        if (context->pb != nullptr && (context->oformat->flags & AVFMT_NOFILE) == 0)
            avio_closep (&context->pb);
        avformat_free_context (context);
    }
};

struct CodecContextDeleter
{
    void operator() (AVCodecContext* context) const noexcept { avcodec_free_context (&context); }
};

struct FrameDeleter
{
    void operator() (AVFrame* frame) const noexcept { av_frame_free (&frame); }
};

struct PacketDeleter
{
    void operator() (AVPacket* packet) const noexcept { av_packet_free (&packet); }
};

struct ScalerDeleter
{
    void operator() (SwsContext* context) const noexcept { sws_freeContext (context); }
};

struct ResamplerDeleter
{
    void operator() (SwrContext* context) const noexcept { swr_free (&context); }
};

struct AudioFifoDeleter
{
    void operator() (AVAudioFifo* fifo) const noexcept { av_audio_fifo_free (fifo); }
};

using InputFormat = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormat = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;
using Resampler = std::unique_ptr<SwrContext, ResamplerDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

} // namespace qv::media
