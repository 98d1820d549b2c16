/*
 * Lists the machine's cameras and captures from one of them through FFmpeg on a thread of its own.
 * run opens the device and its decoder, then loops: read a packet, decode it, let toRgba convert
 * and flip the picture, pass that to the frame sink. The stopping flag ties the threads together:
 * the destructor sets it, the loop and FFmpeg's interrupt callback watch it, and errors met after
 * it are not reported. The device list comes from an installed lister or, without one, from V4L2.
 */
#include "platform/media/CameraCapture.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <chrono>
#include <mutex>

namespace qv {

namespace {

constexpr const char* v4l2Format = "video4linux2";

void registerDevices()
{
    static std::once_flag once;
    std::call_once (once, [] { avdevice_register_all(); });
}

std::vector<CaptureDevice> v4l2Devices()
{
    registerDevices();
    const AVInputFormat* format = av_find_input_format (v4l2Format);
    if (format == nullptr)
        return {};
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources (format, nullptr, nullptr, &list) < 0 || list == nullptr)
    {
        avdevice_free_list_devices (&list);
        return {};
    }
    std::vector<CaptureDevice> devices;
    for (int i = 0; i < list->nb_devices; ++i)
    {
        const AVDeviceInfo& info = *list->devices[i];
        if (info.device_name == nullptr)
            continue;
        const char* name = info.device_description != nullptr && *info.device_description != 0 ? info.device_description
                                                                                                 : info.device_name;
        devices.push_back ({ name, v4l2Format, info.device_name });
    }
    avdevice_free_list_devices (&list);
    return devices;
}

std::mutex listerLock;
// The reference it returns is to be used only with listerLock held.
CaptureDeviceLister& installedLister()
{
    static CaptureDeviceLister lister;
    return lister;
}

// FFmpeg polls this during blocking calls and gives them up when it returns 1. The flag is the
// capture's stopping member, which outlives those calls because the destructor joins the thread.
int interrupted (void* flag) { return static_cast<const std::atomic<bool>*> (flag)->load() ? 1 : 0; }

// The decoded picture as RGBA, bottom row first.
MediaResult<std::shared_ptr<const RgbaFrame>> toRgba (const AVFrame& decoded, media::Scaler& scaler)
{
    const int width = decoded.width;
    const int height = decoded.height;
    if (width <= 0 || height <= 0 || width > CameraCapture::maxSide || height > CameraCapture::maxSide)
        return failure (MediaError { "the camera gave a picture of " + std::to_string (width) + " x "
                                     + std::to_string (height) });
    // sws_getCachedContext takes over the old context and reuses or frees it, so the handle lets
    // go of it first and then holds whatever comes back.
    SwsContext* cached = sws_getCachedContext (scaler.release(), width, height, static_cast<AVPixelFormat> (decoded.format),
                                               width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler.reset (cached);
    if (cached == nullptr)
        return failure (MediaError { "the camera's pictures cannot be converted to RGBA" });

    auto frame = std::make_shared<RgbaFrame>();
    frame->width = width;
    frame->height = height;
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    frame->bytes.resize (rowBytes * static_cast<std::size_t> (height));
    // Starting at the last row with a negative stride flips the picture: at 4 x 3, rowBytes is 16
    // and the source rows land at offsets 32, 16 and 0.
    std::uint8_t* planes[4] = { frame->bytes.data() + rowBytes * static_cast<std::size_t> (height - 1), nullptr, nullptr, nullptr };
    const int strides[4] = { -static_cast<int> (rowBytes), 0, 0, 0 };
    if (sws_scale (cached, decoded.data, decoded.linesize, 0, height, planes, strides) != height)
        return failure (MediaError { "the camera's pictures cannot be converted to RGBA" });
    return std::shared_ptr<const RgbaFrame> (std::move (frame));
}

} // namespace

std::vector<CaptureDevice> captureDevices()
{
    // The lister is copied and then called without the lock, so a slow listing holds up no other
    // caller and a lister may itself call installCaptureDeviceLister.
    CaptureDeviceLister lister;
    {
        const std::lock_guard guard (listerLock);
        lister = installedLister();
    }
    return lister ? lister() : v4l2Devices();
}

void installCaptureDeviceLister (CaptureDeviceLister lister)
{
    const std::lock_guard guard (listerLock);
    installedLister() = std::move (lister);
}

//==============================================================================
CameraCapture::CameraCapture (CaptureDevice device, FrameSink frames, FailureSink failed)
    : source (std::move (device)), frameSink (std::move (frames)), failureSink (std::move (failed))
{
}

std::unique_ptr<CameraCapture> CameraCapture::start (CaptureDevice device, FrameSink frames, FailureSink failed)
{
    std::unique_ptr<CameraCapture> capture (new CameraCapture (std::move (device), std::move (frames), std::move (failed)));
    // The thread starts only once the object is complete, and the bare pointer stays valid because
    // the destructor joins the thread before the members go.
    capture->worker = std::thread ([raw = capture.get()] { raw->run(); });
    return capture;
}

CameraCapture::~CameraCapture()
{
    // The flag must come before the join; without it the thread would go on reading and the join
    // might never return.
    stopping = true;
    if (worker.joinable())
        worker.join();
}

void CameraCapture::run()
{
    // A stop makes a pending read fail, which is no fault of the device, so nothing is reported
    // once stopping is set. run returns right after each use, which keeps it to one report.
    const auto fail = [this] (std::string reason) {
        if (! stopping.load())
            failureSink (std::move (reason));
    };
    const auto failOpening = [&] (const std::string& reason) { fail ("Error setting up camera input: " + reason); };

    registerDevices();
    const AVInputFormat* format = av_find_input_format (source.format.c_str());
    if (format == nullptr)
        return failOpening ("no capture input \"" + source.format + "\" for " + source.name);

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr)
        return failOpening ("out of memory");
    // A read waiting on the device gives up as soon as the capture stops.
    raw->interrupt_callback = { &interrupted, &stopping };
    // avformat_open_input frees the context itself when it fails, so raw goes into an owning
    // handle only after success. The callback is set beforehand because opening can block too.
    if (const int opened = avformat_open_input (&raw, source.url.c_str(), format, nullptr); opened < 0)
        return failOpening (source.name + ": " + ffmpegErrorText (opened));
    media::InputFormat input (raw);
    if (const int status = avformat_find_stream_info (input.get(), nullptr); status < 0)
        return failOpening (source.name + ": " + ffmpegErrorText (status));

    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream (input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr)
        return failOpening (source.name + " gives no video");
    media::CodecContext decoder (avcodec_alloc_context3 (codec));
    if (decoder == nullptr
        || avcodec_parameters_to_context (decoder.get(), input->streams[stream]->codecpar) < 0)
        return failOpening ("cannot set up the decoder of " + source.name);
    decoder->pkt_timebase = input->streams[stream]->time_base;
    if (const int status = avcodec_open2 (decoder.get(), codec, nullptr); status < 0)
        return failOpening (source.name + ": " + ffmpegErrorText (status));

    media::Packet packet (av_packet_alloc());
    media::Frame decoded (av_frame_alloc());
    media::Scaler scaler;
    const auto stopped = [&] (const std::string& reason) { fail ("The camera " + source.name + " stopped: " + reason); };

    while (! stopping.load())
    {
        const int read = av_read_frame (input.get(), packet.get());
        if (read == AVERROR (EAGAIN))
        {
            // Nothing is ready yet; the short sleep keeps the loop from spinning on the device.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            continue;
        }
        if (read < 0)
            return stopped (ffmpegErrorText (read));
        if (packet->stream_index != stream)
        {
            av_packet_unref (packet.get());
            continue;
        }
        const int sent = avcodec_send_packet (decoder.get(), packet.get());
        // The decoder keeps its own reference to the data it needs, so the packet can be emptied
        // for the next read.
        av_packet_unref (packet.get());
        // A damaged packet costs its picture, not the capture.
        if (sent < 0 && sent != AVERROR (EAGAIN))
            continue;
        // One packet may give no picture or several; a nonzero result, such as the wish for more
        // input, leads back to reading.
        while (avcodec_receive_frame (decoder.get(), decoded.get()) == 0)
        {
            auto frame = toRgba (*decoded, scaler);
            av_frame_unref (decoded.get());
            // A picture that cannot be converted ends the capture, unlike a damaged packet.
            if (! frame)
                return stopped (frame.error().message);
            // Tested again because the stop may have come while the picture was being decoded or
            // converted.
            if (! stopping.load())
                frameSink (std::move (frame).value());
        }
    }
}

} // namespace qv
