/*
 * Runs the export manager on real media files in a temporary home and checks the movie it writes,
 * the path it reveals, its log lines and its completion. Setup and export finish asynchronously:
 * the tests start them, then pump the main queue until a callback has set a local variable. An
 * export needs a usable composition from an earlier setup, otherwise no completion comes at all.
 * Successful movies appear in the recordings folder and in revealed; failed and cancelled exports
 * must add to neither.
 */
#include "platform/coding/Uuid.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/media/MediaTestFiles.h"
#include "render/export/RenderExportManager.h"
#include "render/export/ExportTestSupport.h"
#include "support/TemporaryHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::readBack;

// A home of its own with a 2 s recording at 30 fps and 2.5 s of sine audio beside it.
class RenderExportManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::writeTestClip (clip, 2.0, 30);
        testing::writeSine (sine, 2.5);
        manager.setRevealInFileViewer ([this] (const std::filesystem::path& movie) { revealed.push_back (movie); });
    }

    // Runs setup and waits for its announcement.
    void setUpWith (std::optional<std::filesystem::path> recording, std::optional<std::filesystem::path> audio)
    {
        // Subscribes before calling setup so the announcement can't be missed. The callback writes
        // to a local, so the subscription is held until pumping ends. A timeout is a fatal failure
        // but returns only from this helper; the calling test carries on.
        bool announced = false;
        auto subscription = manager.subscribe ([&] { announced = true; });
        manager.setup (std::move (recording), std::move (audio));
        ASSERT_TRUE (queue.pumpUntil ([&] { return announced; }, 30s));
    }

    // Exports and waits for the completion; none when it was not called.
    std::optional<bool> exportAndWait (std::chrono::milliseconds wait = 30s)
    {
        // Callers tell three outcomes apart: true, false and no value. EXPECT_FALSE on the
        // returned optional passes only when no completion came; a completion reporting false
        // would fail it.
        std::optional<bool> result;
        manager.exportComposition ([&] (bool succeeded) { result = succeeded; });
        queue.pumpUntil ([&] { return result.has_value(); }, wait);
        return result;
    }

    std::vector<std::filesystem::path> recordingsFolder() const { return testing::recordingsFolder (home); }

    // Declaration order matters: clip and sine take their paths from home, and the manager is
    // given the queue's address, so it is built after the queue and destroyed before it.
    testing::TemporaryHome home;
    const std::filesystem::path clip = home / "clip.mp4";
    const std::filesystem::path sine = home / "audio.wav";
    MainQueue queue;
    RenderExportManager manager { &queue };
    std::vector<std::filesystem::path> revealed;
};

using testing::isExportName;

TEST_F (RenderExportManagerTest, ExportsTheRecordingWithItsLongerAudioIntoTheRecordingsFolder)
{
    setUpWith (clip, sine);
    ASSERT_NE (manager.playerItem().get(), nullptr);
    EXPECT_EQ (manager.playerItem().get(), manager.composition());
    // The composition is as long as its longer track: 2.0 s of video and 2.5 s of audio give 2.5
    // s.
    EXPECT_NEAR (manager.composition()->durationSeconds(), 2.5, 0.01);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ (exportAndWait(), true);
    EXPECT_THAT (::testing::internal::GetCapturedStderr(), HasSubstr ("success"));

    const auto files = recordingsFolder();
    ASSERT_EQ (files.size(), 1u); // the temporary file is gone
    EXPECT_TRUE (isExportName (files[0].filename().string())) << files[0];
    EXPECT_EQ (revealed, files);
    EXPECT_FLOAT_EQ (manager.progress().get(), 1.0f);

    const auto back = readBack (files[0]);
    ASSERT_EQ (back.video.size(), 1u);
    ASSERT_EQ (back.audio.size(), 1u);
    EXPECT_EQ (back.video[0].codec, AV_CODEC_ID_H264);
    // 2.0 s at 30 fps makes 60 frames, one packet each. The video track keeps its own length and
    // isn't stretched to match the audio.
    EXPECT_EQ (back.video[0].packets, 60);
    EXPECT_NEAR (back.video[0].durationSeconds, 2.0, 0.1);
    EXPECT_EQ (back.audio[0].codec, AV_CODEC_ID_AAC);
    EXPECT_NEAR (back.audio[0].durationSeconds, 2.5, 0.1);
}

TEST_F (RenderExportManagerTest, AudioThatIsMissingOrUnreadableGivesAMovieWithoutAudio)
{
    testing::writeGarbage (home / "garbage.wav");
    const struct
    {
        const char* what;
        std::optional<std::filesystem::path> audio;
    } cases[] = {
        { "no audio file", std::nullopt },
        { "corrupt audio file", home / "garbage.wav" },
        { "file without an audio track", clip },
        { "file that does not exist", home / "missing.wav" },
    };
    for (const auto& c : cases)
    {
        // One manager serves all the cases, so each setup also has to replace the composition of
        // the one before.
        setUpWith (clip, c.audio);
        ASSERT_NE (manager.composition(), nullptr) << c.what;
        EXPECT_FALSE (manager.composition()->audio()) << c.what;
        ASSERT_EQ (exportAndWait(), true) << c.what;

        // Each successful export appends one path, so the last one belongs to this case.
        const auto back = readBack (revealed.back());
        EXPECT_EQ (back.video.size(), 1u) << c.what;
        EXPECT_TRUE (back.audio.empty()) << c.what;
    }
}

TEST_F (RenderExportManagerTest, WithoutAUsableRecordingThereIsNothingToExportAndNoCompletion)
{
    testing::writeGarbage (home / "garbage.mp4");
    EXPECT_FALSE (exportAndWait (50ms)) << "before any setup";

    const struct
    {
        const char* what;
        std::optional<std::filesystem::path> recording;
        const char* line;
    } cases[] = {
        { "no recording", std::nullopt, "" },
        { "corrupt recording", home / "garbage.mp4", "ERR " },
        { "recording without video", sine, "" },
    };
    for (const auto& c : cases)
    {
        ::testing::internal::CaptureStderr();
        // Setup announces itself even when the recording can't be used; otherwise this would time
        // out. The manager remembers the path it was given but offers no player item, and an
        // export then stays silent instead of completing with false.
        setUpWith (c.recording, sine);
        EXPECT_THAT (::testing::internal::GetCapturedStderr(), HasSubstr (c.line)) << c.what;
        EXPECT_EQ (manager.playerItem().get(), nullptr) << c.what;
        EXPECT_EQ (manager.recording(), c.recording) << c.what;
        EXPECT_FALSE (exportAndWait (50ms)) << c.what;
    }
    EXPECT_TRUE (recordingsFolder().empty());
    EXPECT_TRUE (revealed.empty());
}

TEST_F (RenderExportManagerTest, EachExportWritesAFileOfItsOwn)
{
    setUpWith (clip, sine);
    ASSERT_EQ (exportAndWait(), true);
    ASSERT_EQ (exportAndWait(), true);

    const auto files = recordingsFolder();
    ASSERT_EQ (files.size(), 2u);
    EXPECT_NE (files[0], files[1]);
    for (const auto& file : files)
        EXPECT_TRUE (isExportName (file.filename().string())) << file;
    // Directory order is unspecified while revealed follows the order of the exports, so the two
    // are compared as sets.
    EXPECT_EQ (std::set (revealed.begin(), revealed.end()), std::set (files.begin(), files.end()));
}

TEST_F (RenderExportManagerTest, AnExportThatCannotWriteReportsFailureAndLeavesNoFile)
{
    // A file where the recordings folder belongs: the folder cannot be made.
    setUpWith (clip, sine);
    std::filesystem::create_directories (home.tree());
    testing::writeGarbage (home.tree() / "recordings");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ (exportAndWait(), false);
    EXPECT_THAT (::testing::internal::GetCapturedStderr(), HasSubstr ("failed "));
    EXPECT_TRUE (revealed.empty());
    // Still the 4096 bytes of the blocking file, so the export did not replace it.
    // recordingsFolder() couldn't show this, as it returns nothing for a path that is no
    // directory.
    EXPECT_EQ (std::filesystem::file_size (home.tree() / "recordings"), 4096u);
}

TEST_F (RenderExportManagerTest, ARecordingDamagedAfterSetupFailsTheExportAndLeavesNoPartialFile)
{
    // Setup reads the clip while it is whole, so a composition exists and the damage is met only
    // during the export.
    setUpWith (clip, sine);
    // Cut in half: the movie index at the file's end is lost, so the recording no longer opens.
    std::filesystem::resize_file (clip, std::filesystem::file_size (clip) / 2);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ (exportAndWait(), false);
    EXPECT_THAT (::testing::internal::GetCapturedStderr(), HasSubstr ("failed "));
    EXPECT_TRUE (recordingsFolder().empty());
    EXPECT_TRUE (revealed.empty());
}

TEST_F (RenderExportManagerTest, ACancelledExportReportsFailureAndLeavesNoFile)
{
    setUpWith (clip, sine);

    // A second setup reading from a pipe holds the manager's worker until the pipe closes, so the
    // export queued behind it is surely cancelled before it starts.
    const auto pipe = home / "pipe";
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);
    manager.setup (pipe, std::nullopt);

    std::optional<bool> result;
    manager.exportComposition ([&] (bool succeeded) { result = succeeded; });
    manager.cancel();

    ::testing::internal::CaptureStderr();
    // Opening a pipe for writing blocks until a reader has it open, so this returns only once the
    // worker is inside the second setup. Closing it gives that reader end of file, and the worker
    // can move on to the cancelled export.
    const int writer = ::open (pipe.c_str(), O_WRONLY);
    ASSERT_GE (writer, 0);
    ::close (writer);
    ASSERT_TRUE (queue.pumpUntil ([&] { return result.has_value(); }, 30s));
    EXPECT_THAT (::testing::internal::GetCapturedStderr(), HasSubstr ("cancelled "));

    // Cancelling still calls the completion, with false, so nobody waiting for it is left hanging.
    EXPECT_EQ (result, false);
    EXPECT_TRUE (recordingsFolder().empty());
    EXPECT_TRUE (revealed.empty());
}

} // namespace
} // namespace qv
