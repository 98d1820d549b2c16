/*
 * Records short clips with a VideoRecorder, mostly into a temporary folder, and reads the written
 * files back to check packet counts, durations, quality and picture orientation. The usual path is
 * startRecording(), some pushFrame() and appendAudio() calls, then stopRecording(), whose result
 * names the finished files. The fixture's one recorder may serve several recordings in a test,
 * each stopped before the next starts. Other cases cover refused starts, a clip without frames,
 * and a second thread that pushes while recordings start and stop.
 */
#include "RecordingTestFrames.h"

#include "platform/media/ClipFrameReader.h"
#include "platform/media/MediaTestFiles.h"
#include "render/output/VideoRecorder.h"
#include "support/ResultTesting.h"
#include "support/TemporaryFolder.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

using qv::testing::succeeded;

// The sizes have to suit the encoder: a later case expects width + 1, which is 33, to be refused.
// At 10 frames per second a frame stands for 0.1 s of the clip.
constexpr int width = 32;
constexpr int height = 16;
constexpr int fps = 10;

// Directory order is unspecified, so callers rely on the count alone, or on the single entry when
// there is one. The folder must exist, since the iterator throws otherwise.
std::vector<std::filesystem::path> filesIn (const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        files.push_back (entry.path());
    return files;
}

class VideoRecorderTest : public ::testing::Test
{
protected:
    // Pushes the frames one by one, waiting for the encoder so that none is dropped.
    void pushFrames (int count)
    {
        const auto frame = blueBelowRed (width, height);
        for (int i = 0; i < count; ++i)
        {
            recorder.pushFrame (width, height, frame);
            // The pause is real time only and does not set the clip's length: a frame takes about
            // 20 ms to push here but fills 100 ms of the clip.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    // Declared before the recorder, which takes its path on construction; members are destroyed in
    // reverse, so the folder also outlives the recorder.
    qv::testing::TemporaryFolder folder;
    VideoRecorder recorder { folder.path };
};

TEST (VideoRecorderFolder, TheRecordingsFolderIsMadeByTheFirstRecordingNotByTheRecorder)
{
    // Comes before the recorder, whose default folder is expected inside this temporary home.
    qv::testing::TemporaryHome home;
    const auto folder = home.tree() / "recordings";

    VideoRecorder recorder;
    EXPECT_EQ (recorder.baseURL(), folder);
    EXPECT_EQ (recorder.configuredQuality(), RecordQuality::mid);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (std::filesystem::exists (home.documents())) << "a recorder alone touches no folder";

    // A sample rate of 0 asks for no audio, so the video is the one file found below, and it is
    // there while the recording still runs.
    ASSERT_TRUE (succeeded (recorder.startRecording (width, height, fps, RecordQuality::mid, 0)));
    EXPECT_TRUE (std::filesystem::is_directory (folder));
    const auto files = filesIn (folder);
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].extension(), ".mp4");
    (void) recorder.stopRecording();
}

TEST_F (VideoRecorderTest, RecordsThePushedFramesUprightAndTheAudioOfTheSameSpan)
{
    ASSERT_TRUE (succeeded (recorder.startRecording (width, height, fps, RecordQuality::high, 48000)));
    EXPECT_TRUE (recorder.isRecording());
    EXPECT_EQ (recorder.configuredQuality(), RecordQuality::high);

    const auto frame = blueBelowRed (width, height);
    const auto wide = blueBelowRed (width * 2, height);
    // At 48000 samples a second, 480 samples last 10 ms. Ten blocks per pushed frame make 100 ms,
    // one frame's length at 10 fps, so sound and picture cover the same span.
    const std::vector<float> block (480, 0.25f);
    for (int i = 0; i < 5; ++i)
    {
        recorder.pushFrame (width, height, frame);
        // Frames of another size, or whose bytes do not match their size, are no part of the clip.
        recorder.pushFrame (width * 2, height, wide);
        // One pixel of four bytes is cut off the end, so the size given is right but the data is
        // too short for it.
        recorder.pushFrame (width, height, std::span (frame).first (frame.size() - 4));
        for (int b = 0; b < 10; ++b)
            recorder.appendAudio (block);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    auto stopped = recorder.stopRecording();
    ASSERT_TRUE (succeeded (stopped));
    const auto clip = stopped.value();
    EXPECT_FALSE (recorder.isRecording());
    // Dropped frames are a separate count: the ten pushes refused for their size or length are not
    // in it.
    EXPECT_EQ (recorder.droppedFrames(), 0u);

    EXPECT_EQ (clip.video.parent_path(), folder.path);
    EXPECT_EQ (clip.video.extension(), ".mp4");
    EXPECT_EQ (clip.video.filename().string().rfind ("recording-", 0), 0u) << clip.video;
    ASSERT_TRUE (clip.audio.has_value());
    // replace_extension() changes the path it is called on, so it works on a copy and clip.video
    // stays usable below.
    EXPECT_EQ (*clip.audio, std::filesystem::path (clip.video).replace_extension (".wav"));

    const auto video = qv::testing::readBack (clip.video);
    ASSERT_EQ (video.video.size(), 1u);
    EXPECT_EQ (video.video[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ (video.video[0].packets, 5);
    // Five frames at 10 fps give 0.5 s. The audio below must match it: 50 blocks of 480 samples
    // are 24000 samples, also 0.5 s at 48000.
    EXPECT_NEAR (video.video[0].durationSeconds, 0.5, 0.01);

    const auto audio = qv::testing::readBack (*clip.audio);
    ASSERT_EQ (audio.audio.size(), 1u);
    EXPECT_EQ (audio.audio[0].sampleRate, 48000);
    EXPECT_EQ (audio.audio[0].channels, 1);
    EXPECT_NEAR (audio.audio[0].durationSeconds, 0.5, 0.001);

    // The picture is upright: red above, blue below.
    auto opened = ClipFrameReader::open (clip.video);
    ASSERT_TRUE (succeeded (opened));
    // Refers to the reader that opened holds, so opened has to stay in scope for the whole loop.
    auto& reader = *opened.value();
    ClipFrame decoded;
    int frames = 0;
    for (;;)
    {
        // Three outcomes: an error ends the test, false means the clip is over, and true means
        // decoded holds the next frame.
        auto more = reader.next (decoded);
        ASSERT_TRUE (succeeded (more));
        if (! *more)
            break;
        ++frames;
        const auto& bytes = decoded.picture.bytes;
        // Rows are packed with four bytes per pixel, top row first: (4, 2) in a picture 32 wide
        // starts at byte (2 * 32 + 4) * 4 = 272. Byte 0 of a pixel is red and byte 2 is blue. The
        // limits below are wide because the encoding is lossy.
        const auto at = [&] (int x, int y) { return bytes.data() + (y * decoded.picture.width + x) * 4; };
        EXPECT_GT (at (4, 2)[0], 200);
        EXPECT_LT (at (4, 2)[2], 60);
        EXPECT_LT (at (4, height - 3)[0], 60);
        EXPECT_GT (at (4, height - 3)[2], 200);
    }
    EXPECT_EQ (frames, 5) << "every pushed frame is in the clip, the last one included";
}

TEST_F (VideoRecorderTest, AHigherQualityKeepsMoreOfThePicture)
{
    // Noise, which the encoder cannot make small without losing detail.
    std::vector<std::uint8_t> noise (static_cast<std::size_t> (width * height * 4));
    // A fixed seed gives the same noise on each run. The 32-bit arithmetic wraps on purpose, and
    // the top byte is taken because the low bits of such a generator repeat after short periods.
    std::uint32_t seed = 12345;
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t> ((seed = seed * 1664525u + 1013904223u) >> 24);

    // Records the same three frames at the given quality and returns the video's size, read only
    // after the stop has finished the file. The checks inside are EXPECT, since ASSERT needs a
    // function that returns nothing.
    auto recordedBytes = [&] (RecordQuality quality) {
        EXPECT_TRUE (succeeded (recorder.startRecording (width, height, fps, quality, 0)));
        for (int i = 0; i < 3; ++i)
        {
            recorder.pushFrame (width, height, noise);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        auto stopped = recorder.stopRecording();
        EXPECT_TRUE (succeeded (stopped));
        return std::filesystem::file_size (stopped.value().video);
    };
    const auto low = recordedBytes (RecordQuality::low);
    const auto mid = recordedBytes (RecordQuality::mid);
    const auto high = recordedBytes (RecordQuality::high);
    EXPECT_LT (low, mid);
    EXPECT_LT (mid, high);
}

TEST_F (VideoRecorderTest, AClipWithoutFramesIsAnErrorAndLeavesNoFiles)
{
    ASSERT_TRUE (succeeded (recorder.startRecording (width, height, fps, RecordQuality::mid, 44100)));
    EXPECT_EQ (filesIn (folder.path).size(), 2u) << "both files are open while recording";
    // 4410 samples are 0.1 s of sound at 44100, so the audio file has content; sound alone still
    // makes no clip, and the stop removes both files.
    recorder.appendAudio (std::vector<float> (4410, 0.1f));

    const auto stopped = recorder.stopRecording();
    ASSERT_FALSE (stopped);
    EXPECT_EQ (stopped.error(), "The recording holds no frames.");
    EXPECT_TRUE (filesIn (folder.path).empty());
    EXPECT_FALSE (recorder.isRecording());
}

TEST_F (VideoRecorderTest, ASecondStartIsRefusedAndTheFirstRecordingGoesOn)
{
    ASSERT_TRUE (succeeded (recorder.startRecording (width, height, fps, RecordQuality::low, 0)));
    // Asks for another quality and for audio, so that any trace of the refused call would show:
    // the quality must stay low and no audio file may appear.
    const auto second = recorder.startRecording (width, height, fps, RecordQuality::high, 48000);
    ASSERT_FALSE (second);
    EXPECT_EQ (second.error(), "A recording is already running.");
    EXPECT_EQ (recorder.configuredQuality(), RecordQuality::low);
    pushFrames (3);

    auto stopped = recorder.stopRecording();
    ASSERT_TRUE (succeeded (stopped));
    EXPECT_FALSE (stopped->audio.has_value()) << "no sample rate, no audio file";
    EXPECT_EQ (qv::testing::readBack (stopped->video).video.at (0).packets, 3);
    EXPECT_EQ (filesIn (folder.path).size(), 1u);

    EXPECT_EQ (recorder.stopRecording().error(), "No recording is running.");
}

TEST_F (VideoRecorderTest, AStartThatCannotOpenItsFilesRecordsNothing)
{
    struct Case
    {
        const char* what;
        int width, height;
        double sampleRate;
    };
    // The first two cases have bad picture sizes and no audio. The third has a valid size, so only
    // its sample rate can make the start fail, and even then no video file may be left behind.
    const Case cases[] {
        { "no pixels", 0, height, 0 },
        { "an odd width the encoder refuses", width + 1, height, 0 },
        { "a sample rate the audio file refuses", width, height, 1000 },
    };
    // One recorder goes through all the cases, so a failed start must leave it idle and the folder
    // empty for the next one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto started = recorder.startRecording (c.width, c.height, fps, RecordQuality::mid, c.sampleRate);
        EXPECT_FALSE (started.has_value());
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_TRUE (filesIn (folder.path).empty());
    }
}

TEST_F (VideoRecorderTest, FramesPushedWhileTheMainThreadStartsAndStopsAreSafe)
{
    std::atomic<bool> done { false };
    std::atomic<int> pushes { 0 };
    std::thread render ([&] {
        const auto frame = blueBelowRed (width, height);
        // Pushes go on whether or not a recording runs, so they also fall between rounds and into
        // the starts and stops themselves.
        while (! done)
        {
            recorder.pushFrame (width, height, frame);
            // Counted after pushFrame() returns, so a higher count means a finished push. The
            // first one counted after a start may have begun before it, which is why the main
            // thread waits for three.
            pushes.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE (succeeded (recorder.startRecording (width, height, fps, RecordQuality::mid, 0)));
        // A few frames reach the running recording however slowly a loaded machine schedules the
        // render thread; it goes on pushing while the recording stops.
        const auto pushedAtStart = pushes.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (pushes.load() < pushedAtStart + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        const auto stopped = recorder.stopRecording();
        ASSERT_TRUE (succeeded (stopped));
        const auto back = qv::testing::readBack (stopped->video);
        ASSERT_EQ (back.video.size(), 1u);
        // How many frames land in a round depends on thread scheduling, so only their presence can
        // be checked.
        EXPECT_GT (back.video[0].packets, 0);
    }
    // Must be set before the join, which would otherwise never return. The join in turn must come
    // before the locals the thread uses by reference go out of scope.
    done = true;
    render.join();
}

} // namespace
} // namespace qv::test
