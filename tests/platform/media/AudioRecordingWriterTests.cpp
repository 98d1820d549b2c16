/*
 * Checks that recorded samples end up as a 32-bit float WAV file, and that bad input is refused
 * along the way. One test writes a sine and reads the file back through FFmpeg. The others drive
 * the writer directly in the order open, append, finish, then look at its frame count and the
 * file's size. Files live in a temporary folder that each test makes for itself.
 */
#include "platform/media/AudioRecordingWriter.h"
#include "platform/media/MediaTestFiles.h"
#include "support/ResultTesting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::succeeded;
using testing::TemporaryFolder;

TEST (AudioRecordingWriter, WritesAFloatWaveFileThatReadsBackWithItsLength)
{
    TemporaryFolder folder;
    const auto file = folder / "audio.wav";
    testing::writeSine (file, 2.5, 44100, 2);

    // A 44-byte header, then 2.5 s × 44100 = 110250 frames of two 4-byte samples: 882044 bytes in
    // all.
    EXPECT_EQ (std::filesystem::file_size (file), 44u + 110250u * 2 * 4);
    const auto back = testing::readBack (file);
    ASSERT_TRUE (back.opened);
    ASSERT_EQ (back.audio.size(), 1u);
    EXPECT_TRUE (back.video.empty());
    EXPECT_EQ (back.audio[0].codec, AV_CODEC_ID_PCM_F32LE);
    EXPECT_EQ (back.audio[0].sampleRate, 44100);
    EXPECT_EQ (back.audio[0].channels, 2);
    EXPECT_NEAR (back.audio[0].durationSeconds, 2.5, 0.001);
}

TEST (AudioRecordingWriter, RefusesPartialFramesAndWritesAfterFinish)
{
    TemporaryFolder folder;
    auto opened = AudioRecordingWriter::open (folder / "audio.wav", 48000, 2);
    ASSERT_TRUE (succeeded (opened));
    auto& writer = *opened.value();

    // Three samples are one and a half stereo frames, so the whole span is refused, while its
    // first two samples make one complete frame.
    const float samples[3] = { 0.1f, 0.2f, 0.3f };
    EXPECT_FALSE (writer.append (samples));
    EXPECT_TRUE (succeeded (writer.append (std::span (samples).first (2))));
    // Counts the accepted frame alone: the refused append must leave nothing behind, not even its
    // first whole frame.
    EXPECT_EQ (writer.framesWritten(), 1u);
    EXPECT_TRUE (succeeded (writer.finish()));
    EXPECT_FALSE (writer.append (std::span (samples).first (2)));
    // One stereo float frame is 8 bytes, so neither refused append reached the file.
    EXPECT_EQ (std::filesystem::file_size (folder / "audio.wav"), 44u + 8u);
}

TEST (AudioRecordingWriter, OpeningRefusesFormatsAndPlacesItCannotWrite)
{
    TemporaryFolder folder;
    // Each row has one value out of bounds and the rest acceptable, so a refusal can only come
    // from that value.
    const struct
    {
        const char* what;
        std::filesystem::path file;
        int rate;
        int channels;
    } cases[] = {
        { "rate too low", folder / "a.wav", 100, 2 },
        { "rate too high", folder / "a.wav", 400000, 2 },
        { "no channels", folder / "a.wav", 48000, 0 },
        { "too many channels", folder / "a.wav", 48000, 9 },
        { "missing folder", folder / "missing" / "a.wav", 48000, 2 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (AudioRecordingWriter::open (c.file, c.rate, c.channels).has_value()) << c.what;
}

} // namespace
} // namespace qv
