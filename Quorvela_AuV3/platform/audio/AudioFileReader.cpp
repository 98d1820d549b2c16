/*
 * Opens an audio file through JUCE's basic formats and reads ranges of it as float samples, giving
 * silence where a range lies outside the file. The static open makes all the checks, so the
 * constructor can rely on a reader with a rate and channels. Rate, length, channel count and tags
 * are copied at construction and outlast the reader, which releaseJuceReader can hand to another
 * owner.
 */
#include "platform/audio/AudioFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

std::string tag (const juce::StringPairArray& metadata, const char* key)
{
    return metadata.getValue (key, {}).trim().toStdString();
}

} // namespace

Result<std::unique_ptr<AudioFileReader>, std::string> AudioFileReader::open (const std::filesystem::path& file)
{
    const auto shown = file.string();
    std::error_code error;
    // With an error code nothing is thrown: a missing path, a folder and a failed lookup all give
    // false and the same message.
    if (! std::filesystem::is_regular_file (file, error))
        return failure (shown + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> opened (formats.createReaderFor (juce::File (juce::String (shown))));
    if (opened == nullptr)
        return failure (shown + ": not an audio file this program reads (WAV or AIFF)");
    if (opened->sampleRate <= 0.0 || opened->numChannels == 0 || opened->lengthInSamples < 0)
        return failure (shown + ": the file names no sample rate or channels");
    return std::unique_ptr<AudioFileReader> (new AudioFileReader (std::move (opened)));
}

// The other members are initialised from reader, so it must stay declared before them in the
// class.
AudioFileReader::AudioFileReader (std::unique_ptr<juce::AudioFormatReader> opened)
    : reader (std::move (opened)),
      rate (reader->sampleRate),
      frames (reader->lengthInSamples),
      channels (static_cast<int> (reader->numChannels)),
      titleTag (tag (reader->metadataValues, juce::WavAudioFormat::riffInfoTitle)),
      artistTag (tag (reader->metadataValues, juce::WavAudioFormat::riffInfoArtist))
{
}

AudioFileReader::~AudioFileReader() = default;

std::unique_ptr<juce::AudioFormatReader> AudioFileReader::releaseJuceReader() noexcept
{
    // Leaves reader null; later reads then fill their destination with silence.
    return std::move (reader);
}

void AudioFileReader::readFirstChannel (std::int64_t start, std::span<float> destination)
{
    float* const channel[] = { destination.data() };
    read (start, channel, static_cast<int> (destination.size()));
}

void AudioFileReader::read (std::int64_t start, std::span<float* const> destination, int frameCount)
{
    // Destination channels beyond those of the file are left untouched, not cleared.
    const auto count = std::min<std::size_t> (destination.size(), static_cast<std::size_t> (channels));
    if (frameCount <= 0 || count == 0)
        return;
    for (std::size_t channel = 0; channel < count; ++channel)
        std::fill_n (destination[channel], frameCount, 0.0f);
    if (reader == nullptr)
        return;

    // Only the part inside the file is read; the rest stays silent.
    const auto first = std::max<std::int64_t> (start, 0);
    // With start -100, 512 frames asked for and a file of 1000, first is 0 and end is 412: 412
    // frames are read and placed 100 samples into the destination.
    const auto end = std::min<std::int64_t> (start + frameCount, frames);
    if (first >= end)
        return;
    std::vector<float*> targets;
    for (std::size_t channel = 0; channel < count; ++channel)
        targets.push_back (destination[channel] + (first - start));
    reader->read (targets.data(), static_cast<int> (count), first, static_cast<int> (end - first));
}

} // namespace qv
