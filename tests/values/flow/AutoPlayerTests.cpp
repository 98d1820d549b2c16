/*
 * Ticks an AutoPlayer as a frame would and counts how often it tells its delegate to advance.
 * Ticks run on the render queue, while the advance they cause is delivered by the main queue, so
 * the frame helpers tick first and pump second before a test reads the count. A mode chosen on the
 * main side travels the other way and needs settle() before ticks see it. The closing tests need
 * no fixture: they check the JSON form and the labels.
 */
#include "values/AutoPlayer.h"

#include "platform/coding/DecodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "project/Track.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Playback = AutoPlayer::Playback;

struct CountingOwner : AutoPlayDelegate
{
    int advances = 0;
    void autoPlayNext() override { ++advances; }
};

// A player whose mode has reached the render side, an owner and a track to tick it with.
class AutoPlayerFixture : public ::testing::Test
{
protected:
    // create() leaves the mode at none until queued work has run; settling here lets the first
    // tick of a test already see the requested mode.
    void start (Playback playback)
    {
        player = AutoPlayer::create (playback, owner);
        settle();
    }

    // Runs what the main thread and the render queue have pending, in the order they would.
    void settle()
    {
        MainQueue::shared().pump();
        // The empty block returns after the render work queued ahead of it, including what the
        // first pump posted. The second pump then delivers what that work sent back.
        renderQueue().sync ([] {});
        MainQueue::shared().pump();
    }

    void setFader (float level)
    {
        track.fader().setValueFromControl (level);
    }

    // The player reads the level from the track during the tick, so setFader() has to come before
    // this.
    void faderFrame()
    {
        renderQueue().sync ([&] { player->faderTick (track); });
        MainQueue::shared().pump();
    }

    void timeFrame (float continousTime)
    {
        renderQueue().sync ([&]
        {
            // The check shares one render block with the tick, so no mode change can slip in
            // between. In a mode that is not timed the frame does nothing.
            if (player->isTimeActive())
                player->timeTick (continousTime);
        });
        MainQueue::shared().pump();
    }

    // This is the owning pointer: the player does not keep its delegate alive.
    std::shared_ptr<CountingOwner> owner = std::make_shared<CountingOwner>();
    std::shared_ptr<AutoPlayer> player;
    Track track;
};

// Calls create() directly because start() would run both hops at once. The pump changes what
// playback() reports, and draining the render queue then carries the mode to isTimeActive().
TEST_F (AutoPlayerFixture, ANewPlayerPlaysNothingUntilBothHopsHaveRun)
{
    player = AutoPlayer::create (Playback::oneBar, owner);
    EXPECT_EQ (player->playback(), Playback::none);
    EXPECT_FALSE (renderQueue().sync ([&] { return player->isTimeActive(); }));

    MainQueue::shared().pump();
    EXPECT_EQ (player->playback(), Playback::oneBar);
    renderQueue().sync ([] {});
    EXPECT_TRUE (renderQueue().sync ([&] { return player->isTimeActive(); }));
    EXPECT_EQ (player->multiplier(), TimeMultiplier::x64);
}

TEST_F (AutoPlayerFixture, EachFallOfTheFaderToZeroAdvancesOnce)
{
    start (Playback::fader);
    // The second number is the running total. After the first fall, -0.2 counts as still being at
    // zero, so the 0 after it adds nothing; 0.3 arms the player again and the last 0 makes it 2.
    const std::vector<std::pair<float, int>> frames {
        { 0.8f, 0 }, { 0.0f, 1 }, { 0.0f, 1 }, { -0.2f, 1 }, { 0.0f, 1 }, { 0.3f, 1 }, { 0.0f, 2 },
    };
    for (const auto& [level, advancesAfter] : frames)
    {
        setFader (level);
        faderFrame();
        EXPECT_EQ (owner->advances, advancesAfter) << "fader " << level;
    }
}

TEST_F (AutoPlayerFixture, AFaderRestingAtZeroWhenTheModeSwitchesAdvancesOnce)
{
    start (Playback::none);
    setFader (0.0f);
    faderFrame();
    EXPECT_EQ (owner->advances, 0);

    // The zero seen in mode none was not used up as a fall, so the first tick after the switch
    // advances and the second does not.
    player->setPlayback (Playback::fader);
    settle();
    faderFrame();
    faderFrame();
    EXPECT_EQ (owner->advances, 1);
}

TEST_F (AutoPlayerFixture, ATimedModeAdvancesEachTimeTheStepFallsBackToZero)
{
    // One bar: F = 64, the step is floor (64 t) mod 8, so one period of t is 1/8 (32 beats).
    start (Playback::oneBar);
    struct Frame
    {
        float time;
        int step;
        int advances;
    };
    // For example, 0.11 gives floor (7.04) = 7, 0.126 gives floor (8.064) = 8, which wraps to 0,
    // and 0.2 gives 12, which wraps to 4.
    const Frame frames[] = {
        { 0.0f, 0, 0 },          // step 0 with the stored step 0: no advance
        { 0.02f, 1, 0 },
        { 0.11f, 7, 0 },
        { 0.126f, 0, 1 },        // back to 0: advance
        { 0.13f, 0, 1 },
        { 0.2f, 4, 1 },
        { 0.25f, 0, 2 },
    };
    for (const auto& frame : frames)
    {
        timeFrame (frame.time);
        EXPECT_EQ (player->currentStep(), frame.step) << "t " << frame.time;
        EXPECT_EQ (owner->advances, frame.advances) << "t " << frame.time;
    }

    // A jump of the clock that lands on step 0 advances at once, as the stored step differs.
    timeFrame (0.3f);
    // 0.3 leaves step 3 stored (19 mod 8) and 0.5 gives 32 mod 8 = 0.
    timeFrame (0.5f);
    EXPECT_EQ (owner->advances, 3);
}

TEST_F (AutoPlayerFixture, AnOwnerGoneSinceTheTickIsNotAdvanced)
{
    start (Playback::fader);
    setFader (0.0f);
    // Ticks without faderFrame(), whose pump would deliver the advance while the owner still
    // exists.
    renderQueue().sync ([&] { player->faderTick (track); });
    std::weak_ptr<CountingOwner> watch = owner;
    owner.reset();
    MainQueue::shared().pump();
    EXPECT_TRUE (watch.expired());
}

TEST (AutoPlayerCoding, WritesTheModeAndItsMultiplier)
{
    struct Case
    {
        Playback playback;
        const char* json;
    };
    for (const auto& coded : { Case { Playback::oneBar, R"({"playback":"oneBar","multiplier":64})" },
                               Case { Playback::thirtyTwoBars, R"({"playback":"thirtyTwoBars","multiplier":2})" },
                               Case { Playback::fader, R"({"playback":"fader","multiplier":null})" },
                               Case { Playback::none, R"({"playback":"none","multiplier":null})" } })
    {
        const auto player = std::make_shared<AutoPlayer>();
        JsonCoder<AutoPlayer>::decodeInto (*player, Json::parse (coded.json), {});
        EXPECT_EQ (player->playback(), coded.playback);
        EXPECT_EQ (toJson (*player), Json::parse (coded.json));
        // Read with no settle() after decoding, unlike a mode given to create().
        EXPECT_EQ (player->threadedPlayback(), coded.playback) << "the decoded mode is ready for the first frame";
    }
}

TEST (AutoPlayerCoding, AnUnreadableOrMissingModeIsNoneAndNeverFails)
{
    // A multiplier alone does not imply a timed mode, and an unknown name or a wrong type reads as
    // none. A root that is not an object still throws.
    for (const auto* json : { R"({})", R"({"playback":"sometimes","multiplier":"fast"})", R"({"playback":3})",
                              R"({"multiplier":64})" })
    {
        const auto player = fromJson<std::shared_ptr<AutoPlayer>> (Json::parse (json));
        EXPECT_EQ (player->playback(), Playback::none) << json;
        EXPECT_FALSE (player->isTimeActive()) << json;
    }
    EXPECT_THROW (fromJson<std::shared_ptr<AutoPlayer>> (Json::parse ("[]")), DecodingError);
}

TEST (AutoPlayerLabels, TimedModesCarryTheirMultipliersLabels)
{
    EXPECT_EQ (AutoPlayer::label (Playback::none), "No autoplay");
    for (const auto& row : AutoPlayer::playbackCases)
    {
        if (row.multiplier)
        {
            // Compares the prefix only, so the multiplier's own label may be longer than the
            // row's.
            EXPECT_EQ (label (*row.multiplier).substr (0, row.label.size()), row.label);
        }
    }
}

} // namespace
} // namespace qv
