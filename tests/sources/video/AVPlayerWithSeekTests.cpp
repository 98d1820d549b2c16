// The movie player on numbered movies and a clock the test moves: free playback and looping,
// frames shown through the GPU conversion and the worker's, exact seeks at 29.97 fps, the synced clock with its offset (negative ones wrap from the end),
// loads where only the last one chosen plays, a movie that cannot be opened, and the time stamp.

#include "sources/video/AVPlayerWithSeek.h"

#include "platform/dispatch/MainQueue.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/GPUTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TestMovies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qv {
namespace {

// A media clock that moves only when the test moves it.
struct ManualClock
{
    std::shared_ptr<std::atomic<double>> seconds = std::make_shared<std::atomic<double>> (100.0);
    MediaClock clock() const
    {
        return [now = seconds] { return now->load(); };
    }
    void advance (double by) { seconds->store (seconds->load() + by); }
};

class PlayerTest : public ::testing::Test
{
protected:
    std::shared_ptr<AVPlayerWithSeek> makePlayer (const std::filesystem::path& movie, bool playing, bool synced = false,
                                                  PictureConversion conversion = PictureConversion::automatic)
    {
        AVPlayerWithSeek::Options options;
        options.isPlaying = playing;
        options.isSynced = synced;
        options.clock = clock.clock();
        options.conversion = conversion;
        auto player = AVPlayerWithSeek::create (movie.string(), options);
        player->wake();
        if (playing)
            player->play();
        handedOver();
        return player;
    }

    // Renders frames until the player shows the frame, or a generous time is up; the number it
    // showed last otherwise (-1: no picture).
    int waitForShown (AVPlayerWithSeek& player, int expected)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        int shown = -1;
        while (std::chrono::steady_clock::now() < end)
        {
            shown = test::onRenderThread ([&] {
                const auto buffer = player.pixelBuffer (&GPUBufferPool::shared());
                return buffer != nullptr ? test::frameNumberOf (test::readPixels (*buffer)) : -1;
            });
            if (shown == expected)
                return shown;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return shown;
    }

    // The render side has taken over what the main thread changed.
    static void handedOver()
    {
        test::onRenderThread ([] { return 0; });
    }

    template <class Block>
    void onRender (AVPlayerWithSeek&, Block&& block)
    {
        test::onRenderThread ([&] {
            block();
            return 0;
        });
    }

    // Renders until the player knows its movie.
    void waitForMovie (AVPlayerWithSeek& player, std::int64_t frames)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (std::chrono::steady_clock::now() < end
               && test::onRenderThread ([&] { return player.totalFrames(); }) != frames)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_EQ (test::onRenderThread ([&] { return player.totalFrames(); }), frames);
    }

    testing::TemporaryFolder folder;
    ManualClock clock;
};

TEST_F (PlayerTest, PlaysByTheClockAndLoopsAtTheEnd)
{
    auto player = makePlayer (test::numberedMovie (folder, "24", 48), true);
    EXPECT_EQ (waitForShown (*player, 0), 0);
    EXPECT_TRUE (player->isManuallyPaused().get() == false);

    clock.advance (0.5);
    EXPECT_EQ (waitForShown (*player, 12), 12);
    // 2.25 s in: frame 54 of a 48-frame movie is frame 6 of the second pass.
    clock.advance (1.75);
    EXPECT_EQ (waitForShown (*player, 6), 6);
}

TEST_F (PlayerTest, StaysOnItsFrameWhilePausedAndGoesOnFromThereWhenPlayed)
{
    auto player = makePlayer (test::numberedMovie (folder, "24", 48), true);
    EXPECT_EQ (waitForShown (*player, 0), 0);
    clock.advance (0.25);
    EXPECT_EQ (waitForShown (*player, 6), 6);
    player->pause();
    handedOver();
    clock.advance (1.0);
    EXPECT_EQ (waitForShown (*player, 6), 6);
    player->play();
    handedOver();
    clock.advance (0.5);
    EXPECT_EQ (waitForShown (*player, 18), 18);
}

TEST_F (PlayerTest, SeeksExactlyToAProgressAt2997FramesPerSecond)
{
    auto player = makePlayer (test::numberedMovie (folder, "30000/1001", 60), false);
    waitForMovie (*player, 60);

    struct Case
    {
        float progress;
        int frame;
    };
    for (const auto& each : { Case { 0.5f, 30 }, Case { 59.0f / 60.0f, 59 }, Case { 0.25f, 15 }, Case { 1.5f, 59 },
                              Case { -0.2f, 0 }, Case { 0.75f, 45 } })
    {
        onRender (*player, [&] { player->seek (each.progress); });
        EXPECT_EQ (waitForShown (*player, each.frame), each.frame) << "progress " << each.progress;
    }
}

TEST_F (PlayerTest, SyncedClockFollowsProgressAndOffsetAndRunsWhenReleased)
{
    auto player = makePlayer (test::numberedMovie (folder, "24", 48), false, true);
    EXPECT_TRUE (player->isManuallyPaused().get());
    waitForMovie (*player, 48);

    struct Case
    {
        float progress;
        float offset;
        int frame;
    };
    // Half way is frame 24; 0.5 s on is 12 frames more; an offset back past the start counts
    // back from the end.
    for (const auto& each : { Case { 0.5f, 0.0f, 24 }, Case { 0.5f, 0.5f, 36 }, Case { 0.5f, -1.25f, 42 },
                              Case { 0.0f, -0.25f, 42 }, Case { 0.75f, 0.0f, 36 } })
    {
        onRender (*player, [&] {
            player->setSyncOffset (each.offset);
            player->seek (each.progress);
        });
        EXPECT_EQ (waitForShown (*player, each.frame), each.frame) << each.progress << " + " << each.offset << " s";
    }

    // The clock stands still until played; then it runs by itself, wrapping at the end.
    clock.advance (1.0);
    EXPECT_EQ (waitForShown (*player, 36), 36);
    player->play();
    handedOver();
    onRender (*player, [&] { player->syncTick(); });
    clock.advance (0.25);
    EXPECT_EQ (waitForShown (*player, 42), 42);
    clock.advance (0.5);
    EXPECT_EQ (waitForShown (*player, 6), 6);
}

// Stepping frame by frame through the end and on from the start takes the frames the worker read
// ahead (the loop's first frames included); a jump back decodes the frame itself. Each picture
// shown carries the number of the frame asked for.
TEST_F (PlayerTest, FramesReadAheadAndJumpsBackShowTheFrameAskedFor)
{
    constexpr int frames = 30;
    auto player = makePlayer (test::numberedMovie (folder, "24", frames), false, true);
    waitForMovie (*player, frames);
    onRender (*player, [&] { player->setSyncOffset (0.0f); });

    std::vector<int> steps;
    for (int frame = 20; frame < frames; ++frame)
        steps.push_back (frame);
    for (const int frame : { 0, 1, 2, 3, 10, 11, 4, 29, 0 })
        steps.push_back (frame);
    for (const int frame : steps)
    {
        onRender (*player, [&] { player->seek ((static_cast<float> (frame) + 0.5f) / frames); });
        EXPECT_EQ (waitForShown (*player, frame), frame) << "asked for frame " << frame;
        EXPECT_EQ (test::onRenderThread ([&] { return player->shownFrame(); }), frame);
    }
}

// Through either conversion the frames shown are the frames asked for, read ahead or sought, and
// once the render side has said what it takes they come in its form: the worker switches from
// RGBA between frames without losing its place.
struct ConversionCase
{
    const char* label;
    test::MovieCodec (*codec)();
    PictureConversion conversion;
    PictureForm form;
};

class PlayerConversionTest : public PlayerTest, public ::testing::WithParamInterface<ConversionCase>
{
};

TEST_P (PlayerConversionTest, ShowsTheFramesAskedForInTheFormTheRenderSideTakes)
{
    constexpr int frames = 30;
    const auto& each = GetParam();
    auto player = makePlayer (test::numberedMovie (folder, "24", frames, each.codec()), false, true, each.conversion);
    waitForMovie (*player, frames);
    onRender (*player, [&] { player->setSyncOffset (0.0f); });

    for (const int frame : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 29, 0, 1, 12 })
    {
        onRender (*player, [&] { player->seek ((static_cast<float> (frame) + 0.5f) / frames); });
        EXPECT_EQ (waitForShown (*player, frame), frame) << "asked for frame " << frame;
    }
    EXPECT_EQ (test::onRenderThread ([&] { return player->shownForm(); }), each.form);
}

INSTANTIATE_TEST_SUITE_P (
    Conversions, PlayerConversionTest,
    ::testing::Values (ConversionCase { "H264_on_the_GPU", test::h264Codec, PictureConversion::gpu, PictureForm::yuvPlanes },
                       ConversionCase { "Hap_on_the_GPU", test::hapCodec, PictureConversion::gpu, PictureForm::hapTextures },
                       ConversionCase { "HapQ_on_the_GPU", test::hapQCodec, PictureConversion::gpu, PictureForm::hapTextures },
                       ConversionCase { "H264_on_the_worker", test::h264Codec, PictureConversion::cpu, PictureForm::rgba },
                       ConversionCase { "Hap_on_the_worker", test::hapCodec, PictureConversion::cpu, PictureForm::rgba }),
    [] (const auto& test) { return std::string (test.param.label); });

TEST_F (PlayerTest, PlaysTheLastMovieChosenWhenLoadsFollowEachOther)
{
    auto player = makePlayer (test::numberedMovie (folder, "24", 20), false);
    const auto second = test::numberedMovie (folder, "24", 30);
    const auto third = test::numberedMovie (folder, "24", 40);
    player->changeURL (second.string());
    player->changeURL (third.string());
    EXPECT_EQ (player->url(), third.string());
    waitForMovie (*player, 40);
    onRender (*player, [&] { player->seek (0.75f); });
    EXPECT_EQ (waitForShown (*player, 30), 30);
    EXPECT_FALSE (player->isLoading());
}

TEST_F (PlayerTest, ReportsAMovieItCannotOpenAndShowsNothing)
{
    auto player = makePlayer (folder / "missing.mp4", true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (player->isLoading() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_TRUE (player->loadError().has_value());
    EXPECT_NE (player->loadError()->find ("Cannot open"), std::string::npos) << *player->loadError();
    EXPECT_EQ (test::onRenderThread ([&] { return player->pixelBuffer (&GPUBufferPool::shared()); }), nullptr);
}

TEST_F (PlayerTest, SleepsUntilWokenAndShowsItsTimeStamp)
{
    AVPlayerWithSeek::Options options;
    options.clock = clock.clock();
    auto player = AVPlayerWithSeek::create (test::numberedMovie (folder, "24", 48).string(), options);
    EXPECT_TRUE (player->isSleeping().get());
    EXPECT_EQ (player->currentTimeStamp().get(), "");
    EXPECT_EQ (player->currentProgress().get(), 0.0f);
    // Asleep, play does nothing: the first frame stays.
    player->play();
    handedOver();
    clock.advance (1.0);
    EXPECT_EQ (waitForShown (*player, 0), 0);

    player->wake();
    player->play();
    handedOver();
    clock.advance (1.0);
    EXPECT_EQ (waitForShown (*player, 24), 24);
    player->updateTimeStamp();
    EXPECT_EQ (player->currentTimeStamp().get(), "0:01");
    EXPECT_FLOAT_EQ (player->currentProgress().get(), 0.5f);
}

TEST (PlayerText, TimeStampsAndFrameWrapping)
{
    EXPECT_EQ (timeStampText (0), "0:00");
    EXPECT_EQ (timeStampText (95.7), "1:35");
    EXPECT_EQ (timeStampText (3600), "60:00");

    struct Wrap
    {
        std::int64_t value, count, wrapped;
    };
    for (const auto& each : { Wrap { 5, 48, 5 }, Wrap { 48, 48, 0 }, Wrap { -1, 48, 47 }, Wrap { -49, 48, 47 }, Wrap { 7, 0, 0 } })
        EXPECT_EQ (wrapFrame (each.value, each.count), each.wrapped) << each.value << " of " << each.count;
}

} // namespace
} // namespace qv
