/*
 * Plays small generated clips and checks pace, looping and picture, and then the error for files
 * that cannot be played. A ClipPlayer starts working when it is constructed and goes on by itself,
 * so the tests only poll it through waitFor until a state or a time limit is reached.
 */
#include "ui/playback/ClipPlayer.h"

#include "PlaybackTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

// Looks at the condition before the clock, so one that already holds succeeds even with no time
// left.
bool waitFor (const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (2ms);
    }
    return true;
}

TEST (ClipPlayerTest, PlaysTheFramesInTimeAndLoopsAtTheEnd)
{
    testing::TemporaryFolder folder;
    const auto file = folder / "clip.mp4";
    testing::writeSolidClip (file, { 40, 200, 60 }, 6);

    // Taken before the player exists, so the measured time cannot come out shorter than the
    // playing itself. The lower bound below is 15 * 33 - 20 = 475 ms. With 6 frames a pass, frame
    // 16 lies in the third pass.
    const auto started = std::chrono::steady_clock::now();
    ClipPlayer player (file);
    // Three passes of a clip of 6 frames at 30 fps.
    ASSERT_TRUE (waitFor ([&] { return player.framesPlayed() >= 16; }, 20s)) << player.framesPlayed();
    // Paced by the presentation times, not decoded as fast as it goes: 16 frames are at least
    // 15 frame times apart.
    EXPECT_GE (std::chrono::steady_clock::now() - started, 15 * 33ms - 20ms);
    EXPECT_FALSE (player.error());

    RgbaFrame frame;
    ASSERT_TRUE (waitFor ([&] { return player.takeNewestFrame (frame); }, 5s));
    ASSERT_EQ (frame.width, 64);
    ASSERT_EQ (frame.height, 36);
    // Row 18, column 32, 4 bytes a pixel: (18 * 64 + 32) * 4 = 4736.
    const auto* centre = frame.bytes.data() + (18 * 64 + 32) * 4;
    // Video coding is lossy, hence the tolerance of 6.
    EXPECT_TRUE (testing::isNear (juce::Colour (centre[0], centre[1], centre[2]), { 40, 200, 60 }, 6));
}

TEST (ClipPlayerTest, AFileItCannotPlayStopsWithTheReason)
{
    testing::TemporaryFolder folder;
    testing::writeSine (folder / "audio.wav", 0.2);
    // The first file was never written, and the second exists but holds only sound.
    for (const auto* name : { "missing.mp4", "audio.wav" })
    {
        SCOPED_TRACE (name);
        ClipPlayer player (folder / name);
        ASSERT_TRUE (waitFor ([&] { return player.error().has_value(); }, 10s));
        EXPECT_THAT (player.error()->message, ::testing::HasSubstr ((folder / name).string()));
        RgbaFrame frame;
        // A failed player must have no picture to hand out and must count no frames.
        EXPECT_FALSE (player.takeNewestFrame (frame));
        EXPECT_EQ (player.framesPlayed(), 0u);
    }
}

} // namespace
} // namespace qv
