#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace juce {
class AudioFormatReader;
}

namespace qv {

// One audio file opened for reading through JUCE's formats (WAV, AIFF): its rate, length and
// tags, and any run of its samples read from the file on demand, so nothing holds the whole file.
// Used by one thread at a time.
class AudioFileReader
{
public:
    // The reader, or why the file cannot be read ("<path>: ...").
    static Result<std::unique_ptr<AudioFileReader>, std::string> open (const std::filesystem::path& file);

    ~AudioFileReader();
    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    double sampleRate() const noexcept { return rate; }
    std::int64_t lengthInFrames() const noexcept { return frames; }
    int channelCount() const noexcept { return channels; }
    // The length in seconds.
    double duration() const noexcept { return rate > 0.0 ? static_cast<double> (frames) / rate : 0.0; }

    // The file's title and artist tags, empty when it has none.
    const std::string& title() const noexcept { return titleTag; }
    const std::string& artist() const noexcept { return artistTag; }

    // The first channel from frame `start` on into `destination`; frames before the start or past
    // the end of the file read as silence.
    void readFirstChannel (std::int64_t start, std::span<float> destination);

    // Every channel from frame `start` on, one span per channel (at most channelCount() of them,
    // each of the same size); silence outside the file.
    void read (std::int64_t start, std::span<float* const> destination, int frameCount);

    // The JUCE reader itself, for a playback source that streams from it.
    juce::AudioFormatReader& juceReader() noexcept { return *reader; }
    // Hands the JUCE reader over; this object reads nothing afterwards.
    std::unique_ptr<juce::AudioFormatReader> releaseJuceReader() noexcept;

private:
    explicit AudioFileReader (std::unique_ptr<juce::AudioFormatReader> opened);

    std::unique_ptr<juce::AudioFormatReader> reader;
    double rate = 0.0;
    std::int64_t frames = 0;
    int channels = 0;
    std::string titleTag;
    std::string artistTag;
};

} // namespace qv
