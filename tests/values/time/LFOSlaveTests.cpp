/*
 * Checks the oscillator that turns a clock's phase into a value between 0 and 1. frameValue reads
 * the phase of the chosen time source, multiplies it by the multiplier's factor, wraps the product
 * to one cycle, applies the shape and keeps the result as renderedValue. Sample and hold, unlike
 * the other shapes, also depends on the frames before it, so its tests run frames in a deliberate
 * order. The JSON tests cover the three saved settings and the single message under which bad
 * input is reported.
 */
#include "values/LFOSlave.h"

#include "DecodeFailure.h"
#include "values/GlobalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace qv::test {

TEST (LFOSlave, StartsWithTheGivenShapeAtFourBarsOnTime)
{
    const LFOSlave lfo (LFOType::bounce);
    EXPECT_EQ (lfo.type(), LFOType::bounce);
    EXPECT_EQ (lfo.timeSource(), TimeSource::time);
    // The bar cycle spans 256 beats, so a factor of 16 gives a period of 16 beats, or four bars of
    // four beats.
    EXPECT_EQ (lfo.multiplier(), TimeMultiplier::x16);
    EXPECT_EQ (lfo.timeWrapper(), (TimeWrapper { TimeSource::time, TimeMultiplier::x16 }));
    EXPECT_EQ (lfo.renderedValue(), 0.0f);
    EXPECT_FALSE (lfo.sampledCurrent());
    EXPECT_EQ (LFOSlave().type(), LFOType::sine);
}

TEST (LFOSlave, ShapesAtChosenPositions)
{
    // tolerance 0: the exact single-precision result.
    struct Row
    {
        LFOType type;
        float x;
        float expected;
        float tolerance;
    };
    // The staircase rows follow floor (5x) / 4: 0.7 gives 3 / 4 = 0.75. The pulse falls as exp
    // (-40x) up to and including 0.5, then drops to 0. The smooth square is scaled by its own
    // peak, atan (1 / 0.07), so that it reaches 0 and 1: at 0.1 it is 0.5 + 1.452264 / (2 x
    // 1.500910) = 0.983794.
    const Row rows[] = {
        { LFOType::sine,         0.0f,   0.5f,                0.0f },
        { LFOType::sine,         0.25f,  1.0f,                1e-6f },
        { LFOType::sine,         0.5f,   0.5f,                1e-6f },
        { LFOType::sine,         0.75f,  0.0f,                1e-6f },
        { LFOType::ramp,         0.0f,   0.0f,                0.0f },
        { LFOType::ramp,         0.3f,   0.3f,                0.0f },
        { LFOType::triangle,     0.0f,   0.0f,                0.0f },
        { LFOType::triangle,     0.25f,  0.5f,                0.0f },
        { LFOType::triangle,     0.5f,   1.0f,                0.0f },
        { LFOType::triangle,     0.75f,  0.5f,                0.0f },
        { LFOType::square,       0.0f,   0.0f,                0.0f },
        { LFOType::square,       0.4999f, 0.0f,               0.0f },
        { LFOType::square,       0.5f,   1.0f,                0.0f },
        { LFOType::square,       0.99f,  1.0f,                0.0f },
        { LFOType::smoothsquare, 0.0f,   0.5f,                0.0f },
        { LFOType::smoothsquare, 0.25f,  1.0f,                1e-6f },
        { LFOType::smoothsquare, 0.75f,  0.0f,                1e-6f },
        { LFOType::smoothsquare, 0.1f,   0.983794f,           1e-5f }, // atan (sin (0.2 pi) / 0.07)
        { LFOType::staircase,    0.0f,   0.0f,                0.0f },
        { LFOType::staircase,    0.19f,  0.0f,                0.0f },
        { LFOType::staircase,    0.2f,   0.25f,               0.0f },
        { LFOType::staircase,    0.5f,   0.5f,                0.0f },
        { LFOType::staircase,    0.7f,   0.75f,               0.0f },
        { LFOType::staircase,    0.8f,   1.0f,                0.0f },
        { LFOType::staircase,    0.99f,  1.0f,                0.0f },
        { LFOType::bounce,       0.0f,   0.0f,                0.0f },
        { LFOType::bounce,       0.25f,  0.287013f,           1e-5f }, // 0.75 x |sin (0.875 pi)|
        { LFOType::bounce,       0.75f,  0.230970f,           1e-5f }, // 0.25 x |sin (2.625 pi)|
        { LFOType::bounce,       0.1f,   0.801906f,           1e-5f }, // 0.9 x sin (0.35 pi)
        { LFOType::pulse,        0.0f,   1.0f,                0.0f },
        { LFOType::pulse,        0.25f,  std::exp (-10.0f),   0.0f },
        { LFOType::pulse,        0.5f,   std::exp (-20.0f),   0.0f },
        { LFOType::pulse,        0.5001f, 0.0f,               0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "type " << static_cast<int> (row.type) << " at " << row.x);
        LFOSlave lfo (row.type);
        if (row.tolerance == 0.0f)
            EXPECT_EQ (lfo.shapeValue (row.x), row.expected);
        else
            EXPECT_NEAR (lfo.shapeValue (row.x), row.expected, row.tolerance);
    }
}

TEST (LFOSlave, EveryShapeStaysWithinZeroToOneOverACycle)
{
    for (const auto& shape : JsonEnumCases<LFOType>::cases)
    {
        SCOPED_TRACE (shape.name);
        LFOSlave lfo (shape.value);
        float lowest = 1.0f;
        float highest = 0.0f;
        // Positions run from 0 to 0.999; 1 is left out because frameValue wraps it to 0. The upper
        // limit below leaves room for rounding at a peak, the lower one does not.
        for (int i = 0; i < 1000; ++i)
        {
            const float value = lfo.shapeValue (static_cast<float> (i) / 1000.0f);
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
        EXPECT_GE (lowest, 0.0f);
        EXPECT_LE (highest, 1.0f + 1e-6f);
    }
}

TEST (LFOSlave, WithoutAClockEachShapeGivesItsValueAtZero)
{
    struct Row
    {
        LFOType type;
        float expected;
    };
    const Row rows[] = {
        { LFOType::sine, 0.5f }, { LFOType::ramp, 0.0f }, { LFOType::triangle, 0.0f },
        { LFOType::square, 0.0f }, { LFOType::smoothsquare, 0.5f }, { LFOType::staircase, 0.0f },
        { LFOType::bounce, 0.0f }, { LFOType::pulse, 1.0f }, { LFOType::sampleHold, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (static_cast<int> (row.type));
        LFOSlave lfo (row.type);
        // A null clock counts as phase 0, and the result is still stored as the rendered value.
        EXPECT_EQ (lfo.frameValue (nullptr), row.expected);
        EXPECT_EQ (lfo.renderedValue(), row.expected);
        EXPECT_FALSE (lfo.sampledCurrent()) << "phase 0 lies in the lower half of a quarter";
    }
}

TEST (LFOSlave, FrameValueScalesThePhaseByTheMultiplierAndWraps)
{
    struct Row
    {
        TimeMultiplier multiplier;
        float beat;
        float expected;
    };
    // The ramp returns its position unchanged, so the expected value is beat / 256 x factor
    // without its whole part. For x64 at beat 5 that is 1.25, hence 0.25. These products are exact
    // in binary, which allows EXPECT_EQ.
    const Row rows[] = {
        { TimeMultiplier::x16,   4.0f,  0.25f },   // 4/256 x 16
        { TimeMultiplier::x64,   4.0f,  0.0f },    // exactly one cycle: wraps to 0
        { TimeMultiplier::x64,   5.0f,  0.25f },
        { TimeMultiplier::x3,    1.0f,  0.75f },   // factor 192, not 3
        { TimeMultiplier::skip1, 16.0f, 0.1875f }, // factor 3
        { TimeMultiplier::x1,    64.0f, 0.25f },
        { TimeMultiplier::x2048, 0.0625f, 0.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (label (row.multiplier));
        LFOSlave lfo (LFOType::ramp);
        lfo.setMultiplier (row.multiplier);
        GlobalTime clock;
        clock.update (row.beat, 0.0f, 0.0f);

        EXPECT_EQ (lfo.frameValue (&clock), row.expected);
        EXPECT_EQ (lfo.renderedValue(), row.expected);
    }
}

TEST (LFOSlave, FrameValueFollowsTheChosenTimeSource)
{
    GlobalTime clock;
    clock.update (36.0f, 0.5f, 0.0f);

    // x = fmod (phase x 16, 1) for each source's phase.
    struct Row
    {
        TimeSource source;
        float expected;
    };
    // One update with silent highs serves all rows. For audioHigh the result would equal the one
    // for time, because nothing is added to the bar cycle.
    const Row rows[] = {
        { TimeSource::time,            0.25f },   // 36/256 x 16 = 2.25
        { TimeSource::audioLow,        0.13f },   // (0.140625 + 0.18) x 16 = 5.13
        { TimeSource::audioLowStatic,  0.88f },   // 0.5 x 0.01 x 36 x 16 = 2.88
        { TimeSource::audioHighStatic, 0.0f },    // silent highs
        { TimeSource::timeConstant,    0.6f },    // one frame: 0.1 x 16 = 1.6
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (label (row.source));
        LFOSlave lfo (LFOType::ramp);
        lfo.setTimeSource (row.source);
        EXPECT_NEAR (lfo.frameValue (&clock), row.expected, 1e-5f);
    }
}

TEST (LFOSlave, SettersRebuildTheRenderPairAndAnnounceTheChange)
{
    LFOSlave lfo;
    int changes = 0;
    // Counts notifications for the whole object, whichever setting changed: the three setter calls
    // below must give three in total.
    const auto subscription = lfo.subscribe ([&] { ++changes; });

    lfo.setTimeSource (TimeSource::audioHigh);
    EXPECT_EQ (lfo.timeWrapper(), (TimeWrapper { TimeSource::audioHigh, TimeMultiplier::x16 }));
    lfo.setMultiplier (TimeMultiplier::x512);
    EXPECT_EQ (lfo.timeWrapper(), (TimeWrapper { TimeSource::audioHigh, TimeMultiplier::x512 }));
    lfo.setType (LFOType::pulse);
    EXPECT_EQ (lfo.type(), LFOType::pulse);
    EXPECT_EQ (lfo.timeWrapper(), (TimeWrapper { TimeSource::audioHigh, TimeMultiplier::x512 }));
    EXPECT_EQ (changes, 3);
}

//==============================================================================
// Sample and hold

class SampleHold : public testing::Test
{
protected:
    // Member initialisers run before the constructor body, so lfo already exists here. The factor
    // of 1 makes a position in these tests directly a position in the oscillator's cycle.
    SampleHold() { lfo->setMultiplier (TimeMultiplier::x1); } // phase = x

    // One frame at bar-cycle phase x: beat x x 256.
    float frameAt (float x)
    {
        // Both levels are silent because only the bar cycle matters. Scaling by 256 and back is
        // exact in float, so x returns unchanged.
        clock.update (x * 256.0f, 0.0f, 0.0f);
        return lfo->frameValue (&clock);
    }

    GlobalTime clock;
    std::shared_ptr<LFOSlave> lfo = std::make_shared<LFOSlave> (LFOType::sampleHold);
};

TEST_F (SampleHold, DrawsOnceInTheUpperHalfOfEachQuarterAndHoldsOtherwise)
{
    EXPECT_EQ (frameAt (0.0f), 0.0f);
    EXPECT_EQ (frameAt (0.1f), 0.0f) << "lower half: holds";
    EXPECT_FALSE (lfo->sampledCurrent());

    // Quarters are 0.25 wide, so the first upper half starts at 0.125, and that boundary already
    // draws.
    const float first = frameAt (0.125f);
    EXPECT_TRUE (lfo->sampledCurrent());
    EXPECT_GE (first, 0.0f);
    EXPECT_LT (first, 1.0f);
    EXPECT_EQ (lfo->renderedValue(), first);

    // The rest of this upper half, and the next lower half, hold the draw.
    for (const float x : { 0.2f, 0.24f, 0.25f, 0.3f, 0.37f })
        EXPECT_EQ (frameAt (x), first) << "at " << x;
    // The latch stops further draws within one upper half. A lower half has to clear it, or the
    // draw at 0.375 would not happen.
    EXPECT_FALSE (lfo->sampledCurrent()) << "the lower half clears the latch";

    // The second draw is not compared with the first, because two random draws may be equal. 0.5
    // opens the next lower half and so still holds it.
    const float second = frameAt (0.375f);
    EXPECT_TRUE (lfo->sampledCurrent());
    EXPECT_EQ (frameAt (0.45f), second);
    EXPECT_EQ (frameAt (0.5f), second);
}

TEST_F (SampleHold, DrawsFourFreshValuesPerCycle)
{
    std::set<float> draws;
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        for (const float quarterStart : { 0.0f, 0.25f, 0.5f, 0.75f })
        {
            // Visits the lower half first, which clears the latch left by the previous quarter;
            // without it the frame in the upper half would return the old value.
            frameAt (quarterStart + 0.05f);
            const float drawn = frameAt (quarterStart + 0.2f);
            EXPECT_EQ (frameAt (quarterStart + 0.22f), drawn);
            EXPECT_GE (drawn, 0.0f);
            EXPECT_LT (drawn, 1.0f);
            draws.insert (drawn);
        }
    }
    // Sixteen 24-bit draws: all alike only if the source never moved.
    EXPECT_GT (draws.size(), 1u);
}

// The upper half from 0.375 to 0.5 falls between the frames at 0.3 and 0.55 and its draw is lost:
// drawing takes a frame that lands in an upper half.
TEST_F (SampleHold, SkippedUpperHalfDrawsNothing)
{
    const float drawn = frameAt (0.2f);
    EXPECT_EQ (frameAt (0.3f), drawn);
    // Straight from the lower half of one quarter to the lower half of the next.
    EXPECT_EQ (frameAt (0.55f), drawn);
    EXPECT_FALSE (lfo->sampledCurrent());
}

TEST_F (SampleHold, SwitchingToItHoldsThePreviousShapesValue)
{
    lfo->setType (LFOType::ramp);
    EXPECT_EQ (frameAt (0.1f), 0.1f);
    // Changing the type does not reset the rendered value, and sample and hold returns that value
    // until its first draw. Both positions below lie in a lower half, so nothing is drawn.
    lfo->setType (LFOType::sampleHold);
    EXPECT_EQ (frameAt (0.11f), 0.1f);
    EXPECT_EQ (frameAt (0.0f), 0.1f);
}

//==============================================================================
// JSON

TEST (LFOSlaveJson, WritesTypeMultiplierAndTimeSourceInOrder)
{
    LFOSlave lfo (LFOType::sampleHold);
    // Comparing the dumped text checks the key order too. The type is saved as a number, the time
    // source by name, and the multiplier as its factor, which is why x3 appears as 192 below.
    EXPECT_EQ (toJson (lfo).dump(), R"({"type":4,"multiplier":16,"time_source":"time"})");

    lfo.setMultiplier (TimeMultiplier::x3);
    lfo.setTimeSource (TimeSource::audioHighStatic);
    EXPECT_EQ (toJson (lfo).dump(), R"({"type":4,"multiplier":192,"time_source":"audioHighStatic"})");
}

TEST (LFOSlaveJson, RoundTripGivesANewOscillatorWithTheSameSettings)
{
    LFOSlave original (LFOType::smoothsquare);
    original.setMultiplier (TimeMultiplier::skip1);
    original.setTimeSource (TimeSource::timeConstant);
    // Gives the original a rendered value of 0.5, so the 0 expected in the copy shows that
    // run-time state is not saved.
    original.frameValue (nullptr);

    const auto decoded = fromJson<std::shared_ptr<LFOSlave>> (toJson (original));
    ASSERT_NE (decoded, nullptr);
    EXPECT_NE (decoded->id(), original.id());
    EXPECT_EQ (decoded->type(), LFOType::smoothsquare);
    EXPECT_EQ (decoded->timeWrapper(), (TimeWrapper { TimeSource::timeConstant, TimeMultiplier::skip1 }));
    EXPECT_EQ (decoded->renderedValue(), 0.0f);
    EXPECT_FALSE (decoded->sampledCurrent());
    // Locking succeeds only when a shared pointer has taken ownership of the object, so a decoder
    // that handed out the oscillator without one would fail here.
    EXPECT_NE (decoded->weak_from_this().lock(), nullptr) << "owned by its shared pointer";
}

TEST (LFOSlaveJson, TimeSourceIsOptional)
{
    const auto decoded = decodeJsonText<std::shared_ptr<LFOSlave>> (R"({"type":2,"multiplier":64})");
    EXPECT_EQ (decoded->type(), LFOType::triangle);
    EXPECT_EQ (decoded->timeWrapper(), (TimeWrapper { TimeSource::time, TimeMultiplier::x64 }));
}

TEST (LFOSlaveJson, BadInputFailsAsWrongTypeForLLFO)
{
    // The first two rows lack a required key; the next ones hold values of the wrong kind or
    // outside the known set, such as 5, which is no multiplier's factor. time_source may be
    // absent, but when present it has to be valid: a bad name does not fall back to time. The last
    // row is an array instead of an object.
    const char* cases[] = {
        R"({"multiplier":16})",
        R"({"type":0})",
        R"({"type":9,"multiplier":16})",
        R"({"type":-1,"multiplier":16})",
        R"({"type":0,"multiplier":5})",
        R"({"type":"sine","multiplier":16})",
        R"({"type":0,"multiplier":16,"time_source":"bogus"})",
        R"({"type":0,"multiplier":16,"time_source":3})",
        R"([0,16])",
    };

    for (const char* text : cases)
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<std::shared_ptr<LFOSlave>> (text);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for LLFO");
        // The whole console text is compared, so a second printed line would fail the test.
        EXPECT_EQ (failure->console, "Errror " + failure->underlying + "\n");
    }
}

TEST (LFOSlaveJson, MissingKeyIsNamedInTheConsoleLine)
{
    const auto failure = decodeFailure<std::shared_ptr<LFOSlave>> (R"({"type":1})");
    ASSERT_TRUE (failure.has_value());
    EXPECT_EQ (failure->console, "Errror keyNotFound at <root>: No value associated with key \"multiplier\".\n");
}

} // namespace qv::test
