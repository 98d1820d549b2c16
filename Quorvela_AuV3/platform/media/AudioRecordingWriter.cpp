/*
 * Streams float samples into a WAV file whose length is not known beforehand. open writes a header
 * with a data size of 0 to hold the place, append adds blocks behind it and counts their bytes,
 * and finish goes back to the start to write the header again with the real size. The destructor
 * finishes a file left open but drops the result, so a caller that wants to know of a failure
 * there calls finish itself.
 */
#include "platform/media/AudioRecordingWriter.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

namespace qv {
namespace {

constexpr std::uint64_t headerBytes = 44;
// The RIFF and data sizes are 32-bit fields, so header and samples together stay within 4294967295
// bytes.
constexpr std::uint64_t maximumDataBytes = std::numeric_limits<std::uint32_t>::max() - headerBytes;

static_assert (std::endian::native == std::endian::little, "WAV samples are written in native byte order");

void putLittle32 (std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t> (value >> (8 * i));
}

void putLittle16 (std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t> (value);
    at[1] = static_cast<std::uint8_t> (value >> 8);
}

// The canonical 44-byte header of an IEEE-float WAV file holding dataSize bytes of samples.
std::array<std::uint8_t, headerBytes> waveHeader (int sampleRate, int channels, std::uint32_t dataSize)
{
    std::array<std::uint8_t, headerBytes> header {};
    // The bytes of one frame: stereo gives 8, and at 48000 Hz the byte rate below becomes 384000.
    const auto blockAlign = static_cast<std::uint16_t> (channels * 4);
    std::memcpy (header.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: it is 36 without samples and 8036
    // with 8000 bytes of them.
    putLittle32 (header.data() + 4, static_cast<std::uint32_t> (headerBytes - 8 + dataSize));
    std::memcpy (header.data() + 8, "WAVEfmt ", 8);
    putLittle32 (header.data() + 16, 16);
    putLittle16 (header.data() + 20, 3); // IEEE float
    putLittle16 (header.data() + 22, static_cast<std::uint16_t> (channels));
    putLittle32 (header.data() + 24, static_cast<std::uint32_t> (sampleRate));
    putLittle32 (header.data() + 28, static_cast<std::uint32_t> (sampleRate) * blockAlign);
    putLittle16 (header.data() + 32, blockAlign);
    putLittle16 (header.data() + 34, 32);
    std::memcpy (header.data() + 36, "data", 4);
    putLittle32 (header.data() + 40, dataSize);
    return header;
}

// Reads errno, so it belongs directly after the call that failed.
MediaError fileError (const std::string& what)
{
    return { what + ": " + std::strerror (errno) };
}

} // namespace

AudioRecordingWriter::AudioRecordingWriter (std::unique_ptr<std::FILE, FileCloser> file, int sampleRate, int channels)
    : output (std::move (file)), rate (sampleRate), channelCount (channels)
{
}

AudioRecordingWriter::~AudioRecordingWriter()
{
    finish();
}

MediaResult<std::unique_ptr<AudioRecordingWriter>> AudioRecordingWriter::open (const std::filesystem::path& file,
                                                                               int sampleRate, int channels)
{
    if (sampleRate < 8000 || sampleRate > 192000)
        return failure (MediaError { "An audio file's sample rate must be from 8000 to 192000" });
    if (channels < 1 || channels > 8)
        return failure (MediaError { "An audio file has 1 to 8 channels" });

    std::unique_ptr<std::FILE, FileCloser> handle (std::fopen (file.c_str(), "wb"));
    if (handle == nullptr)
        return failure (fileError ("Cannot create " + file.string()));

    const auto header = waveHeader (sampleRate, channels, 0);
    if (std::fwrite (header.data(), 1, header.size(), handle.get()) != header.size())
        return failure (fileError ("Cannot write " + file.string()));

    return std::unique_ptr<AudioRecordingWriter> (new AudioRecordingWriter (std::move (handle), sampleRate, channels));
}

MediaResult<void> AudioRecordingWriter::append (std::span<const float> interleaved)
{
    // finish has given up the file handle, so there is nothing left to write to.
    if (finished)
        return failure (MediaError { "The audio file is already finished" });
    if (interleaved.size() % static_cast<std::size_t> (channelCount) != 0)
        return failure (MediaError { "An audio block must hold whole frames" });

    const std::uint64_t bytes = interleaved.size_bytes();
    // Added in 64 bits, so the sum does not wrap at 4 GiB before the test; a block that does not
    // fit is refused whole.
    if (dataBytes + bytes > maximumDataBytes)
        return failure (MediaError { "The audio file has reached its largest size" });
    if (std::fwrite (interleaved.data(), 1, bytes, output.get()) != bytes)
        return failure (fileError ("Cannot write the audio file"));
    dataBytes += bytes;
    return {};
}

MediaResult<void> AudioRecordingWriter::finish()
{
    if (finished)
        return result;
    // Set before the work, so that a failed finish is not tried again on a closed file.
    finished = true;

    const auto header = waveHeader (rate, channelCount, static_cast<std::uint32_t> (dataBytes));
    if (std::fseek (output.get(), 0, SEEK_SET) != 0
        || std::fwrite (header.data(), 1, header.size(), output.get()) != header.size())
        result = failure (fileError ("Cannot complete the audio file"));

    // release comes first because fclose ends the stream even when it fails, and the unique_ptr
    // must not close it again. An earlier header error is kept over a close error.
    if (std::fclose (output.release()) != 0 && result.has_value())
        result = failure (fileError ("Cannot close the audio file"));
    return result;
}

} // namespace qv
