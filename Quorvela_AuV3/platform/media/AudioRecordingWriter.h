#pragma once

#include "platform/media/MediaProbe.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace qv {

// Writes float PCM blocks into a WAV file (32-bit float samples, interleaved channels). The
// header's sizes are written when the file is finished.
// One thread at a time; it writes to disk, so not from the audio thread itself.
class AudioRecordingWriter
{
public:
    ~AudioRecordingWriter();

    AudioRecordingWriter (const AudioRecordingWriter&) = delete;
    AudioRecordingWriter& operator= (const AudioRecordingWriter&) = delete;

    // sampleRate 8000 to 192000, channels 1 to 8.
    static MediaResult<std::unique_ptr<AudioRecordingWriter>> open (const std::filesystem::path& file,
                                                                     int sampleRate, int channels);

    // Appends interleaved samples; the count must be a whole number of frames. A file that would
    // outgrow the format's 4 GiB is refused.
    MediaResult<void> append (std::span<const float> interleaved);

    // Completes the header and closes the file. Later calls give the same result.
    MediaResult<void> finish();

    std::uint64_t framesWritten() const noexcept { return dataBytes / (4 * static_cast<std::uint64_t> (channelCount)); }

private:
    struct FileCloser
    {
        void operator() (std::FILE* file) const noexcept { std::fclose (file); }
    };

    AudioRecordingWriter (std::unique_ptr<std::FILE, FileCloser> file, int sampleRate, int channels);

    std::unique_ptr<std::FILE, FileCloser> output;
    int rate;
    int channelCount;
    std::uint64_t dataBytes = 0;
    bool finished = false;
    MediaResult<void> result;
};

} // namespace qv
