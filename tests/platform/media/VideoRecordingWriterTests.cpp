/*
 * Feeds numbered or coloured frames to a recording writer and checks which ones reach the video,
 * at which time, and with which result. Some tests write real MP4 files and read them back for
 * codec, packets, duration or pixels; one of these drives the file encoder directly. The others
 * replace the encoder with a gated one, so that a full queue or a failing encode happens on cue. A
 * push is answered at once with queued, dropped or rejected while a worker thread encodes, so
 * totals are compared after finish() has returned or once the state they depend on is certain.
 */
#include "platform/media/MediaTestFiles.h"
#include "platform/media/MovieDecoder.h"
#include "platform/media/VideoRecordingWriter.h"
#include "support/ResultTesting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace qv {
namespace {

using testing::readBack;
using testing::succeeded;
using testing::TemporaryFolder;
using Handover = VideoRecordingWriter::Handover;

TEST (VideoRecordingWriter, WritesEveryFrameIntoAnH264FileAtItsFrameRate)
{
    TemporaryFolder folder;
    const auto file = folder / "clip.mp4";
    // With room for 60 waiting frames, this burst of 60 pushes fits even if the worker has encoded
    // none of them yet. A smaller queue could drop frames and make the counts below depend on the
    // machine's speed.
    auto opened = VideoRecordingWriter::open (file, { 64, 36, 30 }, 60);
    ASSERT_TRUE (succeeded (opened));
    auto& writer = *opened.value();

    // The render size may change mid-recording: those frames are scaled to the file's size.
    for (int i = 0; i < 60; ++i)
    {
        // Frames 0 to 29 are 64x36 and frames 30 to 59 are 32x18. Both are 16:9, so the smaller
        // ones scale up to the file's size without changing shape.
        const int width = i < 30 ? 64 : 32;
        const int height = i < 30 ? 36 : 18;
        ASSERT_EQ (writer.push (width, height, testing::gradientFrame (width, height, i)), Handover::queued);
    }
    // The counts and the file are read after finish(), when no queued frame is still on its way.
    ASSERT_TRUE (succeeded (writer.finish()));
    EXPECT_EQ (writer.writtenFrames(), 60u);
    EXPECT_EQ (writer.droppedFrames(), 0u);

    const auto back = readBack (file);
    ASSERT_TRUE (back.opened);
    ASSERT_EQ (back.video.size(), 1u);
    EXPECT_TRUE (back.audio.empty());
    EXPECT_EQ (back.video[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ (back.video[0].packets, 60);
    // 60 frames at 30 per second last 2.0 seconds. The tolerance of 0.05 is one and a half frame
    // times.
    EXPECT_NEAR (back.video[0].durationSeconds, 2.0, 0.05);
}

TEST (VideoRecordingWriter, RecordsFramesUprightWhicheverRowComesFirst)
{
    // A picture red above blue, handed over in both row orders: the file shows it upright either
    // way. The decoder gives rows bottom first, as GL textures take them.
    constexpr int width = 32, height = 32;
    // Builds an RGBA picture with one half red and the other blue. With redRowsFirst true, row 0
    // gives true == true and is red, while row 16 gives false == true and is blue. With false,
    // both comparisons turn round and the halves swap.
    const auto halves = [] (bool redRowsFirst) {
        std::vector<std::uint8_t> bytes (std::size_t (width) * height * 4);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const bool red = (row < height / 2) == redRowsFirst;
                auto* pixel = &bytes[(std::size_t (row) * width + column) * 4];
                // Green is never written because the vector starts out zeroed. Alpha has to be
                // set, or the picture would be fully transparent.
                pixel[0] = red ? 255 : 0;
                pixel[2] = red ? 0 : 255;
                pixel[3] = 255;
            }
        return bytes;
    };
    const struct
    {
        const char* what;
        RowOrder rows;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "top row first", RowOrder::topFirst, halves (true) },
        { "bottom row first", RowOrder::bottomFirst, halves (false) },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        TemporaryFolder folder;
        const auto file = folder / "halves.mp4";
        auto opened = VideoRecordingWriter::open (file, { width, height, 30 });
        ASSERT_TRUE (succeeded (opened));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ (opened.value()->push (width, height, row.bytes, row.rows), Handover::queued);
        ASSERT_TRUE (succeeded (opened.value()->finish()));

        auto decoder = std::move (MovieDecoder::open (file.string())).value();
        RgbaFrame picture;
        ASSERT_TRUE (*decoder->frame (0, picture));
        const auto channel = [&] (int line, int offset) { return picture.bytes[std::size_t (line) * width * 4 + offset]; };
        EXPECT_GT (channel (height - 1, 0), 200) << "red at the top";
        EXPECT_LT (channel (height - 1, 2), 60);
        EXPECT_GT (channel (0, 2), 200) << "blue at the bottom";
        EXPECT_LT (channel (0, 0), 60);
    }
}

TEST (VideoFileEncoder, AFrameIsShownFromItsIndexUntilTheNextFramesOne)
{
    TemporaryFolder folder;
    const auto file = folder / "gaps.mp4";
    auto opened = openVideoFile (file, { 64, 36, 30 });
    ASSERT_TRUE (succeeded (opened));
    auto& encoder = *opened.value();
    const RgbaFrame frame { 64, 36, testing::gradientFrame (64, 36, 0) };
    // The jump from 2 to 29 leaves 26 frame times without a picture of their own. Frame 2 stays on
    // screen for that long.
    for (const std::int64_t index : { 0, 1, 2, 29 })
        ASSERT_TRUE (succeeded (encoder.encode (frame, index))) << index;
    // Indices must strictly increase, so repeating 29 is refused just as going back would be. The
    // refusal does not spoil the file: finish() still succeeds and the packet count below stays at
    // four.
    const auto early = encoder.encode (frame, 29);
    ASSERT_FALSE (early);
    EXPECT_EQ (early.error().message, "A frame's time is not after the last frame's");
    ASSERT_TRUE (succeeded (encoder.finish()));

    const auto back = readBack (file);
    ASSERT_EQ (back.video.size(), 1u);
    EXPECT_EQ (back.video[0].packets, 4);
    // Thirty frame times, not four: the file keeps the time the missing frames would have had.
    EXPECT_NEAR (back.video[0].durationSeconds, 1.0, 0.05);
}

TEST (VideoRecordingWriter, RejectsFramesWhoseBytesDoNotMatchTheirSizeAndFramesAfterFinish)
{
    TemporaryFolder folder;
    auto opened = VideoRecordingWriter::open (folder / "clip.mp4", { 64, 36, 30 });
    ASSERT_TRUE (succeeded (opened));
    auto& writer = *opened.value();

    const auto frame = testing::gradientFrame (64, 36, 0);
    // A 64x36 RGBA frame takes 64 * 36 * 4 = 9216 bytes. This one brings 9215.
    EXPECT_EQ (writer.push (64, 36, std::span (frame).first (frame.size() - 1)), Handover::rejected);
    EXPECT_EQ (writer.push (0, 36, frame), Handover::rejected);
    // Two negative sides multiply to the same 9216 bytes as the real frame, so comparing the byte
    // count alone would let this through. The sides have to be checked for being positive as well.
    EXPECT_EQ (writer.push (-64, -36, frame), Handover::rejected);
    EXPECT_EQ (writer.push (64, 36, frame), Handover::queued);
    EXPECT_TRUE (succeeded (writer.finish()));
    // A frame after finish() is rejected even though its size and bytes are right, and the written
    // count stays at one.
    EXPECT_EQ (writer.push (64, 36, frame), Handover::rejected);
    EXPECT_EQ (writer.writtenFrames(), 1u);
}

TEST (VideoRecordingWriter, OpeningRefusesSettingsAFileCannotHave)
{
    TemporaryFolder folder;
    // Each row spoils one thing in the otherwise usable 64x36 at 30 frames per second, so a
    // refusal can be put down to that one thing.
    const struct
    {
        const char* what;
        std::filesystem::path file;
        VideoFileSettings settings;
    } cases[] = {
        { "odd width", folder / "a.mp4", { 63, 36, 30 } },
        { "zero height", folder / "a.mp4", { 64, 0, 30 } },
        { "huge", folder / "a.mp4", { 16384, 36, 30 } },
        { "no frame rate", folder / "a.mp4", { 64, 36, 0 } },
        { "unknown encoder", folder / "a.mp4", { 64, 36, 30, "no-such-encoder" } },
        { "missing folder", folder / "missing" / "a.mp4", { 64, 36, 30 } },
    };
    for (const auto& c : cases)
    {
        auto opened = VideoRecordingWriter::open (c.file, c.settings);
        ASSERT_FALSE (opened.has_value()) << c.what;
        EXPECT_FALSE (opened.error().message.empty()) << c.what;
    }
}

// An encoder that holds the worker inside encode() until the test lets it go.
class GatedEncoder final : public VideoFrameEncoder
{
public:
    // Runs on the writer's worker thread. The frame is noted before the wait, so a frame held at
    // the gate already counts as seen.
    MediaResult<void> encode (const RgbaFrame& frame, std::int64_t frameIndex) override
    {
        std::unique_lock lock (mutex);
        seen.push_back (frame.bytes.front());
        indices.push_back (frameIndex);
        // A promise can be fulfilled once; a second set_value() would throw. The flag limits the
        // signal to the first frame.
        if (! enteredOnce)
        {
            enteredOnce = true;
            entered.set_value();
        }
        // The wait gives up the mutex while it sleeps, which lets release() take it. Once open is
        // true it stays true, so later frames pass without stopping.
        changed.wait (lock, [this] { return open; });
        // The current frame is already in seen, so the count starts at one: with failOnFrame = 2
        // the first call sees size 1 and succeeds, and the second sees size 2 and fails.
        if (failOnFrame && seen.size() == *failOnFrame)
            return failure (MediaError { "disk full" });
        return {};
    }

    MediaResult<void> finish() override
    {
        std::lock_guard lock (mutex);
        ++finishes;
        return {};
    }

    // The flag changes under the mutex, so the worker cannot test it, find it false and then miss
    // the notification before falling asleep.
    void release()
    {
        {
            std::lock_guard lock (mutex);
            open = true;
        }
        changed.notify_all();
    }

    // Guards the recorded values and the open flag between the worker and the test. The tests read
    // seen, indices and finishes without it, but not until the writer's finish() has returned.
    std::mutex mutex;
    std::condition_variable changed;
    std::promise<void> entered;
    bool enteredOnce = false;
    bool open = false;
    std::optional<std::size_t> failOnFrame;
    std::vector<std::uint8_t> seen; // first byte of each frame encoded
    std::vector<std::int64_t> indices; // the time of each frame encoded
    int finishes = 0;
};

// A 4x4 RGBA frame is 64 bytes, all of one value, so its first byte is enough to tell which frame
// arrived.
std::vector<std::uint8_t> solidFrame (std::uint8_t value) { return std::vector<std::uint8_t> (4 * 4 * 4, value); }

TEST (VideoRecordingWriter, DropsAndCountsFramesWhileTheEncoderIsBusyInsteadOfWaiting)
{
    auto encoder = std::make_unique<GatedEncoder>();
    // The writer takes ownership of the encoder below, so this reference is the test's way to
    // reach it. It is valid for as long as the writer keeps the encoder.
    auto& gate = *encoder;
    auto entered = gate.entered.get_future();
    VideoRecordingWriter writer (std::move (encoder), 2);

    ASSERT_EQ (writer.push (4, 4, solidFrame (1)), Handover::queued);
    entered.wait(); // the worker holds frame 1; the queue is empty again

    // Frames 2 and 3 fill the queue of two while frame 1 is still held, so 4 and 5 find no room.
    // Neither push waits for the gate, which the test opens later on this same thread.
    EXPECT_EQ (writer.push (4, 4, solidFrame (2)), Handover::queued);
    EXPECT_EQ (writer.push (4, 4, solidFrame (3)), Handover::queued);
    EXPECT_EQ (writer.push (4, 4, solidFrame (4)), Handover::dropped);
    EXPECT_EQ (writer.push (4, 4, solidFrame (5)), Handover::dropped);
    EXPECT_EQ (writer.droppedFrames(), 2u);

    gate.release();
    // Three written frames mean that 1, 2 and 3 have left the queue. Pushing frame 6 earlier could
    // find it still full.
    while (writer.writtenFrames() < 3)
        std::this_thread::yield();
    // The dropped frames keep their time: the frame after them is shown where it was handed over.
    EXPECT_EQ (writer.push (4, 4, solidFrame (6)), Handover::queued);
    EXPECT_TRUE (succeeded (writer.finish()));
    EXPECT_EQ (gate.seen, (std::vector<std::uint8_t> { 1, 2, 3, 6 }));
    // Dropped frames use up an index: frames 4 and 5 would have been 3 and 4, so frame 6 gets 5.
    EXPECT_EQ (gate.indices, (std::vector<std::int64_t> { 0, 1, 2, 5 }));
    EXPECT_EQ (writer.writtenFrames(), 4u);
    EXPECT_EQ (gate.finishes, 1);
}

TEST (VideoRecordingWriter, ARepeatedTickKeepsTheFrameBeforeOnScreenWithoutEncodingIt)
{
    auto encoder = std::make_unique<GatedEncoder>();
    auto& gate = *encoder;
    // Opening the gate before the first push means that encode() never blocks in this test.
    gate.release();
    VideoRecordingWriter writer (std::move (encoder), 4);

    // Before any frame a repeat has nothing to keep: the first frame still starts the video.
    writer.repeatLast();
    ASSERT_EQ (writer.push (4, 4, solidFrame (1)), Handover::queued);
    writer.repeatLast();
    writer.repeatLast();
    ASSERT_EQ (writer.push (4, 4, solidFrame (2)), Handover::queued);
    EXPECT_TRUE (succeeded (writer.finish()));
    EXPECT_EQ (gate.seen, (std::vector<std::uint8_t> { 1, 2 }));
    // Frame 1 takes index 0, the two repeats take 1 and 2, and frame 2 lands on 3. The repeat made
    // before the first frame takes no index, or the video would start at 1.
    EXPECT_EQ (gate.indices, (std::vector<std::int64_t> { 0, 3 }));
    EXPECT_EQ (writer.writtenFrames(), 2u);
    EXPECT_EQ (writer.droppedFrames(), 0u);
}

TEST (VideoRecordingWriter, AnEncodingErrorStopsTheRecordingAndIsItsResult)
{
    auto encoder = std::make_unique<GatedEncoder>();
    auto& gate = *encoder;
    gate.failOnFrame = 2;
    gate.release();
    VideoRecordingWriter writer (std::move (encoder), 8);

    // The results of these pushes are left unchecked because they depend on timing: frames 3 and 4
    // may be queued before the worker fails on frame 2, or be rejected after it.
    for (std::uint8_t i = 1; i <= 4; ++i)
        writer.push (4, 4, solidFrame (i));
    const auto finished = writer.finish();
    ASSERT_FALSE (finished);
    EXPECT_EQ (finished.error().message, "disk full");
    // The error is kept, so asking again gives the same answer and not a success.
    EXPECT_EQ (writer.finish().error().message, "disk full");
    // Frame 1 alone counts as written; the frame that failed and those behind it do not.
    EXPECT_EQ (writer.writtenFrames(), 1u);
    EXPECT_EQ (writer.push (4, 4, solidFrame (9)), Handover::rejected);
}

} // namespace
} // namespace qv
