/*
 * Synthesises sine tones in memory, then writes them as a WAV in one forward pass. The samples and
 * the tag chunk are built first, because the RIFF header states their sizes before either is
 * written. Numbers are copied out as they lie in memory, so the little-endian layout relies on a
 * little-endian host.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace qv::testing {

// One stretch of a generated WAV: a sine of the frequency and amplitude (0 Hz or amplitude 0 for
// silence).
struct ToneSegment
{
    double seconds;
    double hertz;
    // Fraction of full scale, 0 to 1: 0.5 peaks near 16384.
    double amplitude;
};

// Optional RIFF INFO tags of a generated WAV.
struct WavTags
{
    std::string title;
    std::string artist;
};

// Writes a 16-bit PCM WAV of the segments in order, the same samples on every channel, with the
// tags given in a LIST INFO chunk.
inline void writeToneWav (const std::filesystem::path& file, const std::vector<ToneSegment>& segments, int rate = 48000,
                          int channels = 1, const WavTags& tags = {})
{
    std::vector<std::int16_t> samples;
    // Carried across segments, so a new frequency continues from the angle the last one reached
    // instead of restarting at zero.
    double phase = 0.0;
    for (const auto& segment : segments)
    {
        const auto frames = static_cast<long> (std::llround (segment.seconds * rate));
        for (long frame = 0; frame < frames; ++frame)
        {
            const auto value = static_cast<std::int16_t> (std::lround (32767.0 * segment.amplitude * std::sin (phase)));
            phase += 2.0 * std::numbers::pi * segment.hertz / rate;
            for (int channel = 0; channel < channels; ++channel)
                samples.push_back (value);
        }
    }

    std::string info;
    const auto addTag = [&info] (const char* id, const std::string& text) {
        if (text.empty())
            return;
        // The text keeps a terminating zero and is padded to an even length, as RIFF chunks are
        // word-aligned: "abc" takes 4 bytes, "abcd" takes 6.
        std::string value = text + '\0';
        if (value.size() % 2 != 0)
            value += '\0';
        const auto size = static_cast<std::uint32_t> (value.size());
        info.append (id, 4);
        info.append (reinterpret_cast<const char*> (&size), 4);
        info += value;
    };
    addTag ("INAM", tags.title);
    addTag ("IART", tags.artist);

    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    const auto put32 = [&out] (std::uint32_t value) { out.write (reinterpret_cast<const char*> (&value), 4); };
    const auto put16 = [&out] (std::uint16_t value) { out.write (reinterpret_cast<const char*> (&value), 2); };
    const auto dataBytes = static_cast<std::uint32_t> (samples.size() * 2);
    // 12 covers the LIST id, its size field and the INFO type.
    const auto listBytes = info.empty() ? 0u : static_cast<std::uint32_t> (12 + info.size());
    out.write ("RIFF", 4);
    // Counts everything after this field: WAVE, the 24-byte fmt chunk, the data header, the
    // samples and any LIST. One untagged mono second at 48000 gives 36 + 96000 = 96036.
    put32 (4 + 24 + 8 + dataBytes + listBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    put32 (16);
    put16 (1);
    put16 (static_cast<std::uint16_t> (channels));
    put32 (static_cast<std::uint32_t> (rate));
    put32 (static_cast<std::uint32_t> (rate * channels * 2));
    put16 (static_cast<std::uint16_t> (channels * 2));
    put16 (16);
    if (! info.empty())
    {
        out.write ("LIST", 4);
        // Leaves out the chunk's own id and size field, hence 4 here against 12 in listBytes.
        put32 (static_cast<std::uint32_t> (4 + info.size()));
        out.write ("INFO", 4);
        out.write (info.data(), static_cast<std::streamsize> (info.size()));
    }
    out.write ("data", 4);
    put32 (dataBytes);
    out.write (reinterpret_cast<const char*> (samples.data()), static_cast<std::streamsize> (dataBytes));
}

} // namespace qv::testing
