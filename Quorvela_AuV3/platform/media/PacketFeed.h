#pragma once

#include "platform/media/MediaError.h"
#include "platform/media/MediaHandles.h"

#include <string>

namespace qv::media {

// The feeding half of a decode loop over one video stream: reads the stream's packets into its
// decoder and, once the input ends, tells the decoder that none follow. The caller receives
// frames and asks for more through feed() whenever the decoder answers EAGAIN.
class PacketFeed
{
public:
    // Sends the decoder what it needs next: a packet of the stream, or the end of the input.
    // Gives true to receive again, false once the decoder has been told everything (nothing more
    // will come out), or why a packet could not be read or sent. A damaged packet costs its
    // picture, not the movie.
    MediaResult<bool> feed (AVFormatContext& input, AVCodecContext& decoder, int stream, const std::string& location);
    // After a seek and a flush of the decoder: the held packet goes and reading starts again.
    void restart() noexcept;

private:
    Packet packet { av_packet_alloc() };
    bool inputEnded = false;    // every packet has been read
    bool drainSent = false;     // the decoder was told that no packet follows
    bool packetPending = false; // read, but not yet taken by the decoder
};

} // namespace qv::media
