/*
 * Runs whole exports on short files made on the spot and judges them by what lands on disk. Each
 * test writes its inputs into a temporary folder, calls exportMovie, then reads the movie back or
 * looks at the output path. Together they cover re-encoding, a source without sound, cancelling
 * and unreadable inputs.
 */
#include "platform/media/MediaTestFiles.h"
#include "platform/media/MovieExport.h"
#include "support/ResultTesting.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::readBack;
using testing::succeeded;
using testing::TemporaryFolder;

TEST (MovieExport, ReencodesAVideoThatIsNotH264AndKeepsLongerAudioWhole)
{
    TemporaryFolder folder;
    testing::writeTestClip (folder / "clip.mp4", 2.0, 30, "mpeg4");
    // 44100 Hz mono differs from the helper's default of 48000 Hz stereo, so the checks below show
    // that the export keeps the source's format.
    testing::writeSine (folder / "audio.wav", 2.5, 44100, 1);
    // Makes sure the source is not H.264 already; otherwise the codec check on the result would
    // prove nothing.
    ASSERT_EQ (readBack (folder / "clip.mp4").video.at (0).codec, AV_CODEC_ID_MPEG4);

    std::vector<float> progress;
    MovieExportRequest request { folder / "clip.mp4", folder / "audio.wav", folder / "movie.m4v",
                                 [&] (float done) { progress.push_back (done); }, {} };
    ASSERT_TRUE (succeeded (exportMovie (request)));

    const auto back = readBack (folder / "movie.m4v");
    ASSERT_TRUE (back.opened);
    // libavformat names this container with a list of formats, of which mp4 is one, so the test
    // searches instead of comparing.
    EXPECT_NE (back.container.find ("mp4"), std::string::npos);
    ASSERT_EQ (back.video.size(), 1u);
    ASSERT_EQ (back.audio.size(), 1u);
    EXPECT_EQ (back.video[0].codec, AV_CODEC_ID_H264);
    // 2 s × 30 fps: one packet for each frame, none lost or doubled.
    EXPECT_EQ (back.video[0].packets, 60);
    EXPECT_NEAR (back.video[0].durationSeconds, 2.0, 0.1);
    EXPECT_EQ (back.audio[0].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ (back.audio[0].sampleRate, 44100);
    EXPECT_EQ (back.audio[0].channels, 1);
    // The sound outlasts the picture by half a second and must not be cut to 2.0. The tolerance
    // covers padding, as AAC codes 1024 samples at a time, about 23 ms here.
    EXPECT_NEAR (back.audio[0].durationSeconds, 2.5, 0.1);

    // Asserted first, because back() on an empty vector is undefined.
    ASSERT_FALSE (progress.empty());
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);
}

TEST (MovieExport, AnAudioFileWithoutAudioGivesAVideoOnlyMovie)
{
    TemporaryFolder folder;
    testing::writeTestClip (folder / "clip.mp4", 1.0);
    // The clip serves as its own audio source. It holds no audio stream, which must lead to a
    // silent movie and not to an error.
    ASSERT_TRUE (succeeded (exportMovie ({ folder / "clip.mp4", folder / "clip.mp4", folder / "movie.m4v", {}, {} })));

    const auto back = readBack (folder / "movie.m4v");
    EXPECT_EQ (back.video.size(), 1u);
    EXPECT_TRUE (back.audio.empty());
}

TEST (MovieExport, ACancelledExportRemovesItsPartialFile)
{
    TemporaryFolder folder;
    testing::writeTestClip (folder / "clip.mp4", 1.0);
    testing::writeSine (folder / "audio.wav", 1.0);

    // The last callback asks for cancelling the first time it is called.
    const auto exported = exportMovie ({ folder / "clip.mp4", folder / "audio.wav", folder / "movie.m4v", {},
                                         [] { return true; } });
    ASSERT_FALSE (exported);
    EXPECT_FALSE (std::filesystem::exists (folder / "movie.m4v"));
}

TEST (MovieExport, UnreadableInputsFailWithoutTouchingAFileAtTheOutputPath)
{
    TemporaryFolder folder;
    testing::writeTestClip (folder / "clip.mp4", 1.0);
    testing::writeGarbage (folder / "garbage.bin");
    testing::writeSine (folder / "audio.wav", 1.0);

    const struct
    {
        const char* what;
        std::filesystem::path video;
        std::optional<std::filesystem::path> audio;
    } cases[] = {
        { "corrupt recording", folder / "garbage.bin", std::nullopt },
        { "missing recording", folder / "missing.mp4", folder / "audio.wav" },
        { "audio file as recording", folder / "audio.wav", std::nullopt },
        { "corrupt audio", folder / "clip.mp4", folder / "garbage.bin" },
    };
    for (const auto& c : cases)
    {
        const auto output = folder / "kept.m4v";
        // Written afresh for each case, so one that damaged the file cannot affect the next.
        testing::writeGarbage (output);
        EXPECT_FALSE (exportMovie ({ c.video, c.audio, output, {}, {} })) << c.what;
        // An output opened for writing would have been cut or replaced, so the unchanged size
        // shows that the inputs were refused first.
        EXPECT_EQ (std::filesystem::file_size (output), 4096u) << c.what;
    }
}

} // namespace
} // namespace qv
