/*
 * Encodes and decodes xz streams through liblzma. Both directions set up a coder in an LzmaStream
 * and share runToEnd, which feeds it the whole input and grows the output as needed. Any result
 * other than success or end of stream becomes an XzError, and the coder is freed during unwinding.
 */
#include "platform/compression/Xz.h"

#include <lzma.h>

#include <algorithm>
#include <limits>

namespace qv {

namespace {

constexpr std::uint32_t encoderPreset = 6;
constexpr std::size_t firstOutputChunk = 64u << 10;

// Owns one liblzma coder; lzma_end frees whatever the coder allocated.
class LzmaStream
{
public:
    LzmaStream() = default;
    ~LzmaStream() { lzma_end (&stream); }
    LzmaStream (const LzmaStream&) = delete;
    LzmaStream& operator= (const LzmaStream&) = delete;

    lzma_stream* get() noexcept { return &stream; }

private:
    lzma_stream stream = LZMA_STREAM_INIT;
};

std::string describe (lzma_ret result)
{
    switch (result)
    {
        case LZMA_MEM_ERROR:          return "out of memory";
        case LZMA_MEMLIMIT_ERROR:     return "the stream needs more decoder memory than allowed";
        case LZMA_FORMAT_ERROR:       return "not an xz stream";
        case LZMA_OPTIONS_ERROR:      return "unsupported stream options";
        case LZMA_DATA_ERROR:         return "corrupt data";
        // liblzma reports this when it can make no progress. runToEnd offers output room on each
        // pass, so what is lacking is input.
        case LZMA_BUF_ERROR:          return "the stream is truncated";
        case LZMA_UNSUPPORTED_CHECK:  return "unsupported integrity check";
        case LZMA_PROG_ERROR:         return "invalid coder call";
        default:                      return "unexpected coder result " + std::to_string (int (result));
    }
}

void check (lzma_ret result)
{
    if (result != LZMA_OK)
        throw XzError (describe (result));
}

// Runs a set-up coder over the whole input. The output buffer grows to at most one byte past
// maxOutput, so an over-long output is seen without ever decoding all of it.
std::vector<std::uint8_t> runToEnd (LzmaStream& coder, std::span<const std::uint8_t> input, std::size_t maxOutput)
{
    lzma_stream* stream = coder.get();
    stream->next_in = input.data();
    stream->avail_in = input.size();

    // The spare byte lets output of exactly maxOutput bytes finish with room left. With a cap of
    // 100 the buffer stops at 101, and filling the last byte proves the output too long. The
    // largest size_t is kept as it is, since adding 1 would wrap to 0.
    const std::size_t bufferLimit = maxOutput == std::numeric_limits<std::size_t>::max() ? maxOutput : maxOutput + 1;
    std::vector<std::uint8_t> output;
    std::size_t written = 0;
    for (;;)
    {
        if (written == output.size())
        {
            if (output.size() == bufferLimit)
                throw XzError ("the decoded data is larger than " + std::to_string (maxOutput) + " bytes");
            output.resize (std::min (bufferLimit, std::max (firstOutputChunk, output.size() * 2)));
        }
        // Resizing may move the buffer, so the output pointer is set again from written on each
        // pass.
        stream->next_out = output.data() + written;
        stream->avail_out = output.size() - written;
        // LZMA_FINISH is right from the first call because all the input is already supplied.
        const lzma_ret result = lzma_code (stream, LZMA_FINISH);
        written = output.size() - stream->avail_out;
        if (written > maxOutput)
            throw XzError ("the decoded data is larger than " + std::to_string (maxOutput) + " bytes");
        if (result == LZMA_STREAM_END)
            break;
        check (result);
    }
    // The decoder is not set to accept concatenated streams, so it stops after the first and a
    // second one is refused here.
    if (stream->avail_in != 0)
        throw XzError ("data follows the end of the stream");
    output.resize (written);
    return output;
}

} // namespace

std::vector<std::uint8_t> xzEncode (std::span<const std::uint8_t> data)
{
    LzmaStream coder;
    check (lzma_easy_encoder (coder.get(), encoderPreset, LZMA_CHECK_CRC64));
    // No cap applies, as the output size follows from the caller's own data.
    return runToEnd (coder, data, std::numeric_limits<std::size_t>::max());
}

std::vector<std::uint8_t> xzDecode (std::span<const std::uint8_t> stream, std::size_t maxOutput)
{
    LzmaStream coder;
    // A check this liblzma cannot verify is refused rather than skipped.
    check (lzma_stream_decoder (coder.get(), xzDecoderMemoryLimit, LZMA_TELL_UNSUPPORTED_CHECK));
    return runToEnd (coder, stream, maxOutput);
}

} // namespace qv
