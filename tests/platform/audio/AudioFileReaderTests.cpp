/*
 * Writes small files into a temporary folder, opens them as audio and compares what the reader
 * reports with what was written. Opening yields either an owned reader or an error text, so the
 * tests check for a value before they dereference it. One case covers metadata and samples, one a
 * file without tags, and one inputs that cannot be opened.
 */
#include "platform/audio/AudioFileReader.h"

#include "support/TemporaryFolder.h"
#include "support/TestWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace qv {
namespace {

TEST (AudioFileReader, ReadsLengthRateTagsAndSamplesOfAWav)
{
    testing::TemporaryFolder folder;
    // Half a second of 441 Hz (100 frames per cycle at 44.1 kHz) on two channels.
    testing::writeToneWav (folder / "tone.wav", { { 0.5, 441.0, 0.5 } }, 44100, 2, { "Night Drive", "Ana Vale" });
    auto opened = AudioFileReader::open (folder / "tone.wav");
    ASSERT_TRUE (opened.has_value()) << opened.error();
    // The first dereference unwraps the result, the second the pointer inside it; the reader stays
    // owned by opened.
    auto& reader = **opened;
    EXPECT_EQ (reader.sampleRate(), 44100.0);
    EXPECT_EQ (reader.lengthInFrames(), 22050);
    EXPECT_EQ (reader.channelCount(), 2);
    EXPECT_DOUBLE_EQ (reader.duration(), 0.5);
    EXPECT_EQ (reader.title(), "Night Drive");
    EXPECT_EQ (reader.artist(), "Ana Vale");

    // A run that starts before the file and one that ends after it: silence outside.
    std::vector<float> samples (200, 1.0f);
    // The buffer starts at frame -100, so index 100 is frame 0. It is prefilled with 1.0, so the
    // zeros before it prove that silence is written and not merely left out.
    reader.readFirstChannel (-100, samples);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (samples[static_cast<std::size_t> (i)], 0.0f) << i;
    for (int i = 100; i < 200; ++i)
        ASSERT_NEAR (samples[static_cast<std::size_t> (i)], 0.5 * std::sin (2.0 * std::numbers::pi * (i - 100) / 100.0), 1.0e-3) << i;

    // Frame 22000 is 220 whole cycles of 100 frames, so index 25 is a quarter cycle in and near
    // the peak of 0.5. The file ends at index 50, and the tone left in the buffer by the earlier
    // read must be overwritten from there.
    reader.readFirstChannel (22050 - 50, samples);
    EXPECT_NEAR (samples[25], 0.5 * std::sin (2.0 * std::numbers::pi * 25.0 / 100.0), 1.0e-3);
    for (int i = 50; i < 200; ++i)
        ASSERT_EQ (samples[static_cast<std::size_t> (i)], 0.0f) << i;
}

TEST (AudioFileReader, AFileWithoutTagsHasEmptyOnes)
{
    testing::TemporaryFolder folder;
    testing::writeToneWav (folder / "plain.wav", { { 0.1, 0.0, 0.0 } });
    auto opened = AudioFileReader::open (folder / "plain.wav");
    ASSERT_TRUE (opened.has_value()) << opened.error();
    EXPECT_EQ ((*opened)->title(), "");
    EXPECT_EQ ((*opened)->artist(), "");
    // 0.1 s giving 4800 frames means the tone is written at 48 kHz when no rate is passed.
    EXPECT_EQ ((*opened)->lengthInFrames(), 4800);
}

TEST (AudioFileReader, WhatIsNoAudioFileGivesItsPathAndReason)
{
    testing::TemporaryFolder folder;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream (folder / "text.wav") << "RIFF but no wave at all";
    std::filesystem::create_directory (folder / "folder.wav");
    for (const auto* name : { "text.wav", "missing.wav", "folder.wav" })
    {
        SCOPED_TRACE (name);
        const auto opened = AudioFileReader::open (folder / name);
        ASSERT_FALSE (opened.has_value());
        EXPECT_NE (opened.error().find (name), std::string::npos) << opened.error();
    }
}

} // namespace
} // namespace qv
