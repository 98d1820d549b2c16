/*
 * Writes small video, audio and junk files for tests and reads a finished media file back into
 * plain numbers. The clip and sine helpers go through the recording writers in one order: open,
 * hand over the data, finish. The read-back calls libavformat and none of those writers, so its
 * answer does not depend on them. A failed ASSERT inside a helper leaves only that helper: the
 * calling test is marked as failed but runs on.
 */
#pragma once

#include "platform/media/AudioRecordingWriter.h"
#include "platform/media/MediaHandles.h"
#include "platform/media/VideoRecordingWriter.h"
#include "support/ResultTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// Small media files for tests, and an independent read-back of what a file holds.

namespace qv {

// Readable failures: gtest prints media errors through this.
inline void PrintTo (const MediaError& error, std::ostream* stream)
{
    *stream << error.message;
}

} // namespace qv

namespace qv::testing {

// The codecs' own statistics would bury the test output; errors still show.
inline const bool quietCodecLogs = (av_log_set_level (AV_LOG_ERROR), true);

// A moving gradient, so the encoder has real pictures to code.
inline std::vector<std::uint8_t> gradientFrame (int width, int height, int index)
{
    // Four bytes a pixel and no padding at the row ends: 64 × 36 takes 9216 bytes.
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Pixel x = 1, y = 2 of a 64 wide picture starts at byte (2 × 64 + 1) × 4 = 516.
            auto* pixel = bytes.data() + (y * width + x) * 4;
            // The cast keeps the low eight bits, so the ramp wraps round: x = 63 in frame 30 gives
            // 252 + 90 = 342, stored as 86.
            pixel[0] = static_cast<std::uint8_t> (x * 4 + index * 3);
            pixel[1] = static_cast<std::uint8_t> (y * 7);
            pixel[2] = static_cast<std::uint8_t> (index * 5);
            pixel[3] = 255;
        }
    return bytes;
}

// seconds × fps frames of 64 × 36 through the recording writer; its queue holds every frame,
// so none is dropped.
inline void writeTestClip (const std::filesystem::path& file, double seconds, int fps = 30,
                           const std::string& encoder = "libx264")
{
    // Rounded, since a product such as 0.29 × 100 falls just below 29 in floating point and a
    // plain cast would lose a frame.
    const int frames = static_cast<int> (std::lround (seconds * fps));
    auto opened = VideoRecordingWriter::open (file, { 64, 36, fps, encoder }, static_cast<std::size_t> (frames));
    ASSERT_TRUE (succeeded (opened));
    auto& writer = *opened.value();
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ (writer.push (64, 36, gradientFrame (64, 36, i)), VideoRecordingWriter::Handover::queued);
    ASSERT_TRUE (succeeded (writer.finish()));
}

// A 440 Hz sine of the given length as a float WAV file.
inline void writeSine (const std::filesystem::path& file, double seconds, int sampleRate = 48000, int channels = 2)
{
    auto opened = AudioRecordingWriter::open (file, sampleRate, channels);
    ASSERT_TRUE (succeeded (opened));
    auto& writer = *opened.value();

    // Counts sample frames, one value for each channel: 2.5 s at 44100 Hz is 110250 frames,
    // written as 215 blocks of 512 and a last one of 170.
    const auto frames = static_cast<std::size_t> (std::lround (seconds * sampleRate));
    std::vector<float> block;
    for (std::size_t start = 0; start < frames; start += 512)
    {
        block.clear();
        // The frame number runs on from the start of the file, not of the block, so the sine has
        // no jump where two blocks meet. Every channel of a frame gets the same value,
        // interleaved.
        for (std::size_t frame = start; frame < std::min (frames, start + 512); ++frame)
            for (int channel = 0; channel < channels; ++channel)
                block.push_back (0.5f * static_cast<float> (std::sin (2 * std::numbers::pi * 440.0 * static_cast<double> (frame) / sampleRate)));
        ASSERT_TRUE (succeeded (writer.append (block)));
    }
    ASSERT_TRUE (succeeded (writer.finish()));
}

using SolidColour = std::array<std::uint8_t, 3>;

// frames × 64 × 36 of one colour, at 30 fps.
inline void writeSolidClip (const std::filesystem::path& file, SolidColour colour, int frames = 15)
{
    auto opened = VideoRecordingWriter::open (file, { 64, 36, 30, "libx264" }, static_cast<std::size_t> (frames));
    ASSERT_TRUE (succeeded (opened));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 64 * 36; ++i)
        bytes.insert (bytes.end(), { colour[0], colour[1], colour[2], 255 });
    auto& writer = *opened.value();
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ (writer.push (64, 36, bytes), VideoRecordingWriter::Handover::queued);
    ASSERT_TRUE (succeeded (writer.finish()));
}

// The export tests compare a file's size with the 4096 written here; change both together.
inline void writeGarbage (const std::filesystem::path& file)
{
    std::ofstream out (file, std::ios::binary);
    out << std::string (4096, '\x5a');
}

// What a media file holds, read with libavformat directly.
struct StreamReadBack
{
    AVCodecID codec = AV_CODEC_ID_NONE;
    double durationSeconds = 0;
    int packets = 0;
    int sampleRate = 0;
    int channels = 0;
};

// When opened is false, the container name and both lists are empty. Each list keeps the order its
// streams have in the file.
struct MediaReadBack
{
    bool opened = false;
    std::string container;
    std::vector<StreamReadBack> video;
    std::vector<StreamReadBack> audio;
};

// Goes over the streams twice, first to fill the lists and then to point at their entries, and
// after that counts packets and finds where each stream ends.
inline MediaReadBack readBack (const std::filesystem::path& file)
{
    MediaReadBack result;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input (&raw, file.c_str(), nullptr, nullptr) < 0)
        return result;
    // The handle owns the context from here, so the early return below needs no close of its own.
    // A failed open above leaves nothing to close.
    media::InputFormat input (raw);
    if (avformat_find_stream_info (input.get(), nullptr) < 0)
        return result;
    result.opened = true;
    result.container = input->iformat->name;

    std::vector<StreamReadBack*> byIndex (input->nb_streams, nullptr);
    std::vector<std::int64_t> ends (input->nb_streams, 0);
    for (unsigned i = 0; i < input->nb_streams; ++i)
    {
        const auto* parameters = input->streams[i]->codecpar;
        // Anything that is not video selects the audio list here; the check below skips other
        // kinds before something is added.
        auto& list = parameters->codec_type == AVMEDIA_TYPE_VIDEO ? result.video : result.audio;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO && parameters->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        list.push_back ({ parameters->codec_id, 0, 0, parameters->sample_rate, parameters->ch_layout.nb_channels });
    }
    // Pointers are taken only once both lists are complete, because push_back may move the
    // entries. Streams video, audio, audio map to video[0], audio[0], audio[1]; other kinds stay
    // null.
    unsigned video = 0, audio = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i)
    {
        const auto type = input->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO)
            byIndex[i] = &result.video[video++];
        else if (type == AVMEDIA_TYPE_AUDIO)
            byIndex[i] = &result.audio[audio++];
    }

    // Durations from the packets themselves: the end of the last one.
    media::Packet packet (av_packet_alloc());
    // The end of the file and a read error both end the loop, so a damaged file shows up as fewer
    // packets.
    while (av_read_frame (input.get(), packet.get()) >= 0)
    {
        const auto index = static_cast<unsigned> (packet->stream_index);
        if (byIndex[index] != nullptr)
        {
            byIndex[index]->packets++;
            // Packets come in decoding order, so the last one read need not end last. With times
            // 0, 3, 1, 2 and a length of 1 each, the end is 4.
            if (packet->pts != AV_NOPTS_VALUE)
                ends[index] = std::max (ends[index], packet->pts + packet->duration);
        }
        av_packet_unref (packet.get());
    }
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (byIndex[i] != nullptr)
        {
            const auto* stream = input->streams[i];
            // Times count in the stream's own time base and need not start at zero: start 10 and
            // end 100 at 1/30 s give 3 seconds.
            const auto start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            byIndex[i]->durationSeconds = static_cast<double> (ends[i] - start) * av_q2d (stream->time_base);
        }
    return result;
}

} // namespace qv::testing
