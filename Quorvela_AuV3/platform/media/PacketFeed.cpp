#include "platform/media/PacketFeed.h"

namespace qv::media {

MediaResult<bool> PacketFeed::feed (AVFormatContext& input, AVCodecContext& decoder, int stream, const std::string& location)
{
    if (drainSent)
        return false;
    if (inputEnded)
    {
        // Drains the frames the decoder still holds; a busy decoder takes the request later.
        if (avcodec_send_packet (&decoder, nullptr) != AVERROR (EAGAIN))
            drainSent = true;
        return true;
    }
    if (! packetPending)
    {
        if (const int read = av_read_frame (&input, packet.get()); read == AVERROR_EOF)
        {
            inputEnded = true;
            return true;
        }
        else if (read < 0)
            return failure (mediaError ("Cannot read " + location, read));
        if (packet->stream_index != stream)
        {
            av_packet_unref (packet.get());
            return true;
        }
        packetPending = true;
    }

    const int sent = avcodec_send_packet (&decoder, packet.get());
    // A full decoder takes the packet once a frame has been taken out of it.
    if (sent == AVERROR (EAGAIN))
        return true;
    av_packet_unref (packet.get());
    packetPending = false;
    if (sent < 0 && sent != AVERROR_INVALIDDATA)
        return failure (mediaError ("Cannot decode the video of " + location, sent));
    return true;
}

void PacketFeed::restart() noexcept
{
    av_packet_unref (packet.get());
    packetPending = false;
    inputEnded = false;
    drainSent = false;
}

} // namespace qv::media
