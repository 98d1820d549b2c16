/*
 * Writes small clips, reads them back through ClipFrameReader and compares frame counts, times,
 * pass numbers and pixels with what was written. Two helpers carry the tests: one opens a reader
 * or records why it could not, the other pulls frames until the end, an error or a limit. A reader
 * moves forward with each call, so the order of reads matters, above all where looping is switched
 * on and off midway. Files that cannot be read as video must be refused on opening with a message
 * that names them.
 */
#include "platform/media/ClipFrameReader.h"
#include "platform/media/MediaTestFiles.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace qv {
namespace {

using ::testing::HasSubstr;

// A width and height of 0 keep the clip's own size. A failure to open is recorded here and gives a
// null pointer, which callers must check before use.
std::unique_ptr<ClipFrameReader> openReader (const std::filesystem::path& file, int width = 0, int height = 0)
{
    auto opened = ClipFrameReader::open (file, width, height);
    if (! opened)
        ADD_FAILURE() << opened.error().message;
    return opened ? std::move (opened).value() : nullptr;
}

// Reads until the end, or until limit frames when the reader loops.
std::vector<ClipFrame> readFrames (ClipFrameReader& reader, std::size_t limit = 10000)
{
    // Each read has three outcomes: an error, success holding false at the end, or success holding
    // true with a frame. An error is recorded and the frames read so far are still returned, so
    // callers check the count.
    std::vector<ClipFrame> frames;
    while (frames.size() < limit)
    {
        // A new frame for each read, since the previous one has been moved into the list.
        ClipFrame frame;
        auto result = reader.next (frame);
        if (! result)
        {
            ADD_FAILURE() << result.error().message;
            break;
        }
        if (! *result)
            break;
        frames.push_back (std::move (frame));
    }
    return frames;
}

class ClipFrameReaderTest : public ::testing::Test
{
protected:
    testing::TemporaryFolder folder;
};

TEST_F (ClipFrameReaderTest, GivesEveryFrameOnceInOrderWithItsPresentationTime)
{
    struct Case { int fps; double seconds; int frames; };
    for (const auto& clip : { Case { 30, 1.0, 30 }, Case { 25, 1.0, 25 } })
    {
        SCOPED_TRACE (clip.fps);
        // The rate is part of the name, so the second clip does not overwrite the first.
        const auto file = folder.path / ("clip-" + std::to_string (clip.fps) + ".mp4");
        testing::writeTestClip (file, clip.seconds, clip.fps);
        auto reader = openReader (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->width(), 64);
        EXPECT_EQ (reader->height(), 36);
        EXPECT_NEAR (reader->framesPerSecond(), clip.fps, 1e-6);
        // Half a frame of tolerance, 0.02 s at 25 fps, so a length that is one whole frame off
        // fails.
        EXPECT_NEAR (reader->durationSeconds(), clip.seconds, 0.5 / clip.fps);

        // Every written frame is read, the last one included.
        const auto frames = readFrames (*reader);
        const auto count = static_cast<int> (frames.size());
        ASSERT_EQ (count, clip.frames);
        for (int i = 0; i < count; ++i)
        {
            // Times start at 0 and follow the frame number: frame 12 at 25 fps belongs at 0.48 s.
            EXPECT_NEAR (frames[static_cast<std::size_t> (i)].seconds, static_cast<double> (i) / clip.fps, 1e-6) << i;
            EXPECT_EQ (frames[static_cast<std::size_t> (i)].pass, 0);
            EXPECT_EQ (frames[static_cast<std::size_t> (i)].picture.bytes.size(), 64u * 36u * 4u);
        }

        // The end stays the end.
        ClipFrame after;
        // Reading past the end must succeed and say false again, neither failing nor starting
        // over.
        const auto result = reader->next (after);
        ASSERT_TRUE (result.has_value());
        EXPECT_FALSE (*result);
    }
}

TEST_F (ClipFrameReaderTest, DecodesASolidColourToItsRgbaAtTheRequestedSize)
{
    // The sizes cover the clip's own 64 × 36, half of it, double it, and 17 × 9, whose odd sides
    // would expose padded rows.
    struct Case { std::array<std::uint8_t, 3> colour; int width; int height; };
    const Case cases[] = {
        { { 200, 40, 40 }, 0, 0 },
        { { 30, 180, 60 }, 32, 18 },
        { { 20, 50, 220 }, 128, 72 },
        { { 250, 250, 250 }, 17, 9 },
    };
    for (const auto& clip : cases)
    {
        SCOPED_TRACE (::testing::Message() << int (clip.colour[0]) << "," << int (clip.colour[1]) << ","
                                           << int (clip.colour[2]) << " at " << clip.width << "x" << clip.height);
        const auto file = folder.path / "solid.mp4";
        testing::writeSolidClip (file, clip.colour, 10);
        auto reader = openReader (file, clip.width, clip.height);
        ASSERT_NE (reader, nullptr);
        const int width = clip.width == 0 ? 64 : clip.width, height = clip.height == 0 ? 36 : clip.height;

        const auto frames = readFrames (*reader);
        ASSERT_GE (frames.size(), 9u);
        const auto& picture = frames.back().picture;
        ASSERT_EQ (picture.width, width);
        ASSERT_EQ (picture.height, height);
        ASSERT_EQ (picture.bytes.size(), static_cast<std::size_t> (width * height * 4));
        // Two opposite corners and the centre, so a picture filled only in part or shifted at its
        // edges is noticed.
        for (const auto& [x, y] : { std::pair { 0, 0 }, { width / 2, height / 2 }, { width - 1, height - 1 } })
        {
            // Rows follow each other without padding: the centre of a 17 × 9 picture is (8, 4), at
            // byte (4 × 17 + 8) × 4 = 304.
            const auto* pixel = picture.bytes.data() + (y * width + x) * 4;
            // Encoding and conversion lose a little, so each colour may be off by up to 6; alpha
            // is not part of that and must be 255.
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE (std::abs (pixel[channel] - clip.colour[static_cast<std::size_t> (channel)]), 6)
                    << "channel " << channel << " at " << x << "," << y;
            EXPECT_EQ (pixel[3], 255);
        }
    }
}

TEST_F (ClipFrameReaderTest, LoopingStartsOverWithTheFirstFrameAndCountsThePasses)
{
    const auto file = folder.path / "clip.mp4";
    testing::writeTestClip (file, 0.5, 30);
    auto once = openReader (file);
    ASSERT_NE (once, nullptr);
    // The length of a pass is measured with a reader that does not loop, so the checks below do
    // not depend on the exact number of frames written.
    const auto perPass = readFrames (*once).size();
    ASSERT_GE (perPass, 14u);

    auto reader = openReader (file);
    ASSERT_NE (reader, nullptr);
    reader->setLooping (true);
    // Three full passes and two frames of a fourth. With 15 frames a pass that is 47 frames, the
    // last of them number 46: pass 46 / 15 = 3, at frame 46 % 15 = 1, or 1/30 s.
    const auto frames = readFrames (*reader, perPass * 3 + 2);
    ASSERT_EQ (frames.size(), perPass * 3 + 2);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (frames[i].pass, static_cast<int> (i / perPass)) << i;
        EXPECT_NEAR (frames[i].seconds, static_cast<double> (i % perPass) / 30, 1e-6) << i;
        // The gradient moves from frame to frame, so equal pictures mean the same frame again.
        EXPECT_EQ (frames[i].picture.bytes, frames[i % perPass].picture.bytes) << i;
    }
    // Without this, a clip whose pictures were all alike would pass the comparison above and prove
    // nothing.
    EXPECT_NE (frames[perPass - 1].picture.bytes, frames[perPass].picture.bytes);

    // Looping can be switched off again: the current pass is the last.
    reader->setLooping (false);
    // Two frames of the fourth pass are already read, so the rest of that pass remains: 13 if a
    // pass has 15.
    EXPECT_EQ (readFrames (*reader).size(), perPass - 2);
}

TEST_F (ClipFrameReaderTest, AFileWithoutAReadableVideoStreamIsAClearError)
{
    testing::writeSine (folder.path / "audio.wav", 0.2);
    testing::writeGarbage (folder.path / "garbage.mp4");
    testing::writeTestClip (folder.path / "clip.mp4", 0.2);

    // The first name is never written, and the last is a good clip that fails only for its
    // negative width.
    struct Case { std::string name; int width; int height; std::string message; };
    const Case cases[] = {
        { "missing.mp4", 0, 0, "Cannot open " },
        { "audio.wav", 0, 0, "holds no video stream" },
        { "garbage.mp4", 0, 0, "Cannot open " },
        { "clip.mp4", -4, 36, "not a picture size" },
    };
    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.name);
        const auto opened = ClipFrameReader::open (folder.path / file.name, file.width, file.height);
        ASSERT_FALSE (opened.has_value());
        const auto& message = opened.error().message;
        EXPECT_THAT (message, HasSubstr (file.message));
        // The full path must be in the message too, so a user can tell which file was meant.
        EXPECT_THAT (message, HasSubstr ((folder.path / file.name).string()));
    }
}

} // namespace
} // namespace qv
