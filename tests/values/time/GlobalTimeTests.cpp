/*
 * Drives the clock with chosen beats and audio levels and checks the times it derives. An update
 * takes a beat with a low and a high level: the bar cycle and the continuous time follow from the
 * beat itself, while the accumulating audio clocks grow by level times the beats elapsed since the
 * previous update. The order and number of updates therefore matter. Results built from powers of
 * two can be compared exactly; those involving factors such as 0.01 or 0.1 need a tolerance.
 */
#include "values/GlobalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {

namespace {

// A beat source that reports a set beat and remembers what it was asked.
class ScriptedBeats : public BeatSource
{
public:
    explicit ScriptedBeats (double beatToReport) : beat (beatToReport) {}

    // The method is const, so what it was asked goes into mutable members that the test reads
    // after the update.
    double beatAtTime (std::uint64_t hostTime, double quantum) const override
    {
        askedHostTime = hostTime;
        askedQuantum = quantum;
        return beat;
    }

    double tempo() const override { return 120.0; }

    double beat;
    mutable std::uint64_t askedHostTime = 0;
    mutable double askedQuantum = 0.0;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

} // namespace

TEST (GlobalTime, StartsAtRestWithDefaultSpeed)
{
    const GlobalTime clock;
    EXPECT_FALSE (clock.id().isNil());
    EXPECT_NE (clock.id(), GlobalTime().id());
    EXPECT_EQ (clock.speed().get(), 0.75f);
    for (const auto& row : timeSourceCases)
    {
        EXPECT_EQ (clock.phase (row.source), 0.0f);
        EXPECT_EQ (clock.time (row.source, true), 0.0f);
    }
}

TEST (GlobalTime, SpeedIsPublished)
{
    GlobalTime clock;
    // Declared before the subscription, so the captured variable is still alive when the
    // subscription is destroyed.
    float announced = 0.0f;
    const auto subscription = clock.speed().subscribe ([&] (const float& value) { announced = value; });
    clock.speed().set (0.4f);
    EXPECT_EQ (announced, 0.4f);
}

TEST (GlobalTime, FirstUpdateTakesTheWholeBeatAsItsDelta)
{
    GlobalTime clock;
    // A new clock's previous beat is 0, so all 10 beats count as elapsed.
    clock.update (10.0f, 0.5f, 0.25f);

    EXPECT_EQ (clock.lastTime(), 10.0f);
    EXPECT_EQ (clock.time(), 0.0390625f);                    // 10 / 256
    EXPECT_EQ (clock.continousTime(), 0.3125f);              // 10 / 32
    EXPECT_FLOAT_EQ (clock.constantTime(), 0.1f);
    EXPECT_FLOAT_EQ (clock.continousAudioLowTimeStatic(), 0.05f);   // 0.5 x 0.01 x 10
    EXPECT_FLOAT_EQ (clock.continousAudioHighTimeStatic(), 0.025f);
    EXPECT_FLOAT_EQ (clock.audioLowTimeStatic(), 0.05f);
    EXPECT_FLOAT_EQ (clock.audioHighTimeStatic(), 0.025f);
    EXPECT_EQ (clock.isfAudioLowTimeStatic(), 2.5f);         // 0.5 x 0.5 x 10
    EXPECT_EQ (clock.isfAudioHighTimeStatic(), 1.25f);
    // The 40 is four times the 10 elapsed beats, and the + 10 is the beat itself: (10 + 10) / 32 =
    // 0.625.
    EXPECT_EQ (clock.isfContinousAudioLowTime(), 0.625f);    // (0.5 x 0.5 x 40 + 10) / 32
    EXPECT_EQ (clock.isfContinousAudioHighTime(), 0.46875f); // (0.25 x 0.5 x 40 + 10) / 32
}

TEST (GlobalTime, LaterUpdatesAdvanceTheAudioClocksByTheBeatsElapsed)
{
    GlobalTime clock;
    clock.update (10.0f, 0.5f, 0.0f);
    clock.update (12.0f, 0.5f, 0.0f);

    EXPECT_EQ (clock.lastTime(), 12.0f);
    EXPECT_EQ (clock.time(), 0.046875f);
    // This clock holds the latest step alone, 0.5 x 0.01 x 2, whereas the next one adds that step
    // to the earlier 0.05 and reaches 0.06.
    EXPECT_FLOAT_EQ (clock.continousAudioLowTimeStatic(), 0.01f); // only this update's 2 beats
    EXPECT_FLOAT_EQ (clock.audioLowTimeStatic(), 0.06f);
    EXPECT_EQ (clock.isfAudioLowTimeStatic(), 3.0f);
    EXPECT_EQ (clock.isfContinousAudioLowTime(), 0.4375f);        // (0.5 x 0.5 x 8 + 12) / 32
    EXPECT_EQ (clock.audioHighTimeStatic(), 0.0f) << "silence leaves the highs clocks still";
    EXPECT_EQ (clock.isfAudioHighTimeStatic(), 0.0f);
}

TEST (GlobalTime, BarCycleAndStaticAudioClockWrapToOneCycle)
{
    GlobalTime clock;
    clock.update (320.0f, 0.75f, 0.0f); // 320 beats = 1.25 bar cycles; 0.0075 x 320 = 2.4 cycles
    EXPECT_EQ (clock.time(), 0.25f);
    EXPECT_EQ (clock.continousTime(), 10.0f) << "never wrapped";
    // Wrapping 2.4 to 0.4 keeps the rounding error of the larger number, hence the absolute
    // tolerance.
    EXPECT_NEAR (clock.audioLowTimeStatic(), 0.4f, 1e-5f);
    EXPECT_EQ (clock.isfAudioLowTimeStatic(), 120.0f) << "never wrapped";
}

TEST (GlobalTime, ConstantTimeCountsFramesWhateverTheBeat)
{
    GlobalTime clock;
    // The beats repeat, jump ahead and run backwards, yet each update must add the same 0.1.
    const float beats[] = { 0.0f, 100.0f, 100.0f, -7.0f, 3.0f, 3.0f, 1000.0f, 0.5f, 0.5f };
    for (int frame = 1; frame <= 9; ++frame)
    {
        clock.update (beats[frame - 1], 0.0f, 0.0f);
        EXPECT_FLOAT_EQ (clock.constantTime(), 0.1f * static_cast<float> (frame)) << "frame " << frame;
    }

    clock.update (0.0f, 0.0f, 0.0f);
    // Ten steps of 0.1f need not add up to exactly 1, and EXPECT_FLOAT_EQ allows only four units
    // in the last place, which is next to nothing around 0. An absolute tolerance is used instead.
    EXPECT_NEAR (clock.constantTime(), 0.0f, 1e-6f) << "the tenth frame closes the cycle";
    clock.update (0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (clock.constantTime(), 0.1f, 1e-6f);
}

TEST (GlobalTime, BackwardJumpStepsTheAudioClocksBack)
{
    GlobalTime clock;
    clock.update (-10.0f, 1.0f, 0.5f);

    EXPECT_EQ (clock.time(), -0.0390625f) << "the remainder keeps the sign of the beat";
    EXPECT_EQ (clock.continousTime(), -0.3125f);
    EXPECT_FLOAT_EQ (clock.audioLowTimeStatic(), -0.1f);
    EXPECT_FLOAT_EQ (clock.audioHighTimeStatic(), -0.05f);
    EXPECT_EQ (clock.isfAudioLowTimeStatic(), -5.0f);

    // The beats elapsed are -2 - (-10) = 8, so the clocks move to -0.1 + 0.08 = -0.02 and -5 + 0.5
    // x 8 = -1.
    clock.update (-2.0f, 1.0f, 0.5f); // forward again by 8 beats
    EXPECT_FLOAT_EQ (clock.audioLowTimeStatic(), -0.02f);
    EXPECT_EQ (clock.isfAudioLowTimeStatic(), -1.0f);
}

TEST (GlobalTime, PhaseAndEffectTimeReadTheClockOfEachSource)
{
    GlobalTime clock;
    clock.update (64.0f, 0.5f, 0.25f);
    clock.update (96.0f, 0.5f, 0.25f);

    // Every clock now holds a different value, so a swapped lookup shows.
    struct Row
    {
        TimeSource source;
        float phase;
        float effectTime;
    };
    // The expected effect times work out, from top to bottom, as 3, 4, 3.5, 24, 12 and 0.2. The
    // second, for instance, is (0.5 x 0.5 x 128 + 96) / 32, where 128 is four times the 32 beats
    // of the second update.
    const Row rows[] = {
        { TimeSource::time,            clock.time(),
                                       clock.continousTime() },
        { TimeSource::audioLow,        std::fmod (clock.time() + clock.audioLowTimeStatic(), 1.0f),
                                       clock.isfContinousAudioLowTime() },
        { TimeSource::audioHigh,       std::fmod (clock.time() + clock.audioHighTimeStatic(), 1.0f),
                                       clock.isfContinousAudioHighTime() },
        { TimeSource::audioLowStatic,  clock.audioLowTimeStatic(),
                                       clock.isfAudioLowTimeStatic() },
        { TimeSource::audioHighStatic, clock.audioHighTimeStatic(),
                                       clock.isfAudioHighTimeStatic() },
        { TimeSource::timeConstant,    clock.constantTime(),
                                       clock.constantTime() },
    };

    // The rows are built from the clock's own getters and so prove only the lookup; these lines
    // tie the clocks to known numbers.
    EXPECT_EQ (clock.time(), 0.375f);
    EXPECT_FLOAT_EQ (clock.audioLowTimeStatic(), 0.48f);   // 0.005 x (64 + 32)
    EXPECT_FLOAT_EQ (clock.audioHighTimeStatic(), 0.24f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (label (row.source));
        EXPECT_EQ (clock.phase (row.source), row.phase);
        EXPECT_EQ (clock.time (row.source, true), row.effectTime);
    }
}

TEST (GlobalTime, InSilenceTheAudioPhasesFollowTheBarCycle)
{
    GlobalTime clock;
    clock.update (40.0f, 0.0f, 0.0f);
    clock.update (72.0f, 0.0f, 0.0f);

    // In silence the added audio part is 0, so the phase is the bar cycle itself, 72 / 256 =
    // 0.28125.
    EXPECT_EQ (clock.phase (TimeSource::audioLow), clock.time());
    EXPECT_EQ (clock.phase (TimeSource::audioHigh), clock.time());
    EXPECT_EQ (clock.phase (TimeSource::audioLowStatic), 0.0f);
    EXPECT_EQ (clock.phase (TimeSource::audioHighStatic), 0.0f);
}

TEST (GlobalTime, NonFiniteBeatCountsAsThePreviousBeat)
{
    for (const float beat : { nan, inf, -inf })
    {
        SCOPED_TRACE (beat);
        GlobalTime clock;
        clock.update (8.0f, 0.5f, 0.5f);
        const float lowBefore = clock.isfAudioLowTimeStatic();

        // The rejected beat is replaced by the stored 8, which leaves 0 beats elapsed. Had it been
        // stored, the next difference would be non-finite too, and the accumulating clocks with
        // it.
        clock.update (beat, 0.5f, 0.5f);

        EXPECT_EQ (clock.lastTime(), 8.0f);
        EXPECT_EQ (clock.time(), 0.03125f);
        EXPECT_EQ (clock.continousTime(), 0.25f);
        EXPECT_EQ (clock.continousAudioLowTimeStatic(), 0.0f) << "no beats elapsed";
        EXPECT_EQ (clock.isfAudioLowTimeStatic(), lowBefore);
        EXPECT_EQ (clock.isfContinousAudioHighTime(), 0.25f);
        EXPECT_FLOAT_EQ (clock.constantTime(), 0.2f) << "the frame still counts";

        clock.update (16.0f, 0.5f, 0.5f);
        // The step of 2 is 0.5 x 0.5 x (16 - 8).
        EXPECT_EQ (clock.isfAudioLowTimeStatic(), lowBefore + 2.0f) << "the next good beat moves on from 8";
    }
}

TEST (GlobalTime, NonFiniteLevelCountsAsSilence)
{
    for (const float level : { nan, inf, -inf })
    {
        SCOPED_TRACE (level);
        GlobalTime clock;
        clock.update (8.0f, 0.5f, 0.5f);
        const float lowBefore = clock.isfAudioLowTimeStatic();
        const float highBefore = clock.isfAudioHighTimeStatic();
        const float wrappedBefore = clock.audioLowTimeStatic();

        // A NaN or infinity added to an accumulating clock would stay in it from then on, so the
        // level has to be replaced before use. With a level of 0 the 8 elapsed beats add nothing
        // and the clocks keep their values.
        clock.update (16.0f, level, level);

        EXPECT_EQ (clock.time(), 0.0625f) << "the beat still advances";
        EXPECT_EQ (clock.continousAudioLowTimeStatic(), 0.0f);
        EXPECT_EQ (clock.continousAudioHighTimeStatic(), 0.0f);
        EXPECT_EQ (clock.audioLowTimeStatic(), wrappedBefore);
        EXPECT_EQ (clock.isfAudioLowTimeStatic(), lowBefore);
        EXPECT_EQ (clock.isfAudioHighTimeStatic(), highBefore);
        EXPECT_EQ (clock.isfContinousAudioLowTime(), 0.5f);
        EXPECT_EQ (clock.isfContinousAudioHighTime(), 0.5f);
        for (const auto& row : timeSourceCases)
            EXPECT_TRUE (std::isfinite (clock.phase (row.source))) << label (row.source);
    }
}

TEST (GlobalTime, BeatSourceIsAskedAtQuantumFourAndNarrowedToFloat)
{
    struct Row
    {
        double beat;
        float expectedLastTime;
    };
    const Row rows[] = {
        { 12.5, 12.5f },
        { 262144.01, 262144.0f },       // from 2^18 on, floats are 1/32 beat apart
        { 262144.03, 262144.03125f },
        { 1.0e300, 4.0f },              // beyond float: counts as the previous beat
        { std::numeric_limits<double>::quiet_NaN(), 4.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.beat);
        GlobalTime clock;
        // Sets the previous beat to 4, the value the last two rows must fall back to.
        clock.update (4.0f, 0.0f, 0.0f);

        const ScriptedBeats beats (row.beat);
        // This overload asks the source for the beat; the host time must arrive there unchanged
        // and the quantum must be 4.
        clock.update (beats, 123456789u, 0.0f, 0.0f);

        EXPECT_EQ (beats.askedHostTime, 123456789u);
        EXPECT_EQ (beats.askedQuantum, 4.0);
        EXPECT_EQ (clock.lastTime(), row.expectedLastTime);
        // 0.03125 is 1 / 32, a power of two, so the product is exact and needs no tolerance.
        EXPECT_EQ (clock.continousTime(), row.expectedLastTime * 0.03125f);
    }
}

} // namespace qv::test
