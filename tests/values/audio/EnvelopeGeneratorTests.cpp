/*
 * Drives an envelope follower through scripted input levels on a hand-moved clock and checks its
 * output, the state it keeps and how its settings are stored. The tests set style and timing, run
 * frames on the render queue and read render-side values there through blocking calls. Values for
 * the main side wait on the shared main queue until a test pumps it, so the two sides can differ
 * in between. Tests that count the posted blocks therefore pump that queue empty first. The last
 * group turns the settings into JSON and back.
 */
#include "values/EnvelopeGenerator.h"

#include "support/RenderQueue.h"
#include "platform/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A follower on a clock the test moves by hand; its frames run on the render queue.
class DrivenEnvelope
{
public:
    DrivenEnvelope() = default;
    // The clock lambda holds this, so a copy would share the follower and still read the first
    // object's now. Deleting the copy also rules out a move.
    DrivenEnvelope (const DrivenEnvelope&) = delete;

    // Moves the clock on by dt seconds and runs one frame; gives the frame's output.
    float frame (float input, double dt)
    {
        // The clock moves before the block is queued, and the call waits for the block, so nothing
        // writes to now while process may be reading it.
        now += dt;
        return onRenderQueue ([&] {
            envelope->process (input);
            return envelope->envelopeRenderOutput();
        });
    }

    float rawValue() { return onRenderQueue ([&] { return envelope->rawValue(); }); }
    float renderTreshold() { return onRenderQueue ([&] { return envelope->renderTreshold(); }); }
    std::size_t historyLength() { return onRenderQueue ([&] { return envelope->longTermBuffer().size(); }); }

    // Runs frames on the render queue in one go, a 30th of a second apart.
    void frames (std::size_t count, float input)
    {
        onRenderQueue ([&] {
            for (std::size_t i = 0; i < count; ++i)
            {
                now += 1.0 / 30.0;
                envelope->process (input);
            }
        });
    }

    double now = 1000.0;
    std::shared_ptr<EnvelopeGenerator> envelope = std::make_shared<EnvelopeGenerator> ([this] { return now; });
};

//==============================================================================
struct Step
{
    float input;
    float output;
};

struct StyleCase
{
    const char* name;
    EnvelopeStyle style;
    float attack;
    float release;
    float fallSpeed;
    std::vector<Step> steps;
    std::optional<float> finalTreshold = std::nullopt;
};

// In the moving rows an attack of 0.5 lasts 0.5 x 0.6 = 0.3 s, so a rise covers 0.25 / 0.3 =
// 0.833333 of its gap. A release of 0.8 lasts 0.48 s and leaves 1 - 0.25 / 0.48 = 0.479167 of the
// full level. In the average row each fall keeps 0.687523 of the value, so two falls leave about
// 0.4727. Its inputs 0, 1, 0.5 and 0.5 have mean 0.5, the threshold that row ends on.
TEST (EnvelopeFollower, StylesFollowScriptedInputs)
{
    // Frames a quarter of a second apart; the stage scale is 0.6 s.
    const StyleCase cases[] = {
        { "average: the first frame has peak equal to mean, so the output stays 0",
          EnvelopeStyle::average, 0.0f, 0.8f, 0.1f, { { 0.5f, 0.0f } }, 0.5f },
        // With attack 0 the rise fraction is far above 1: the value lands on the target 1 and then
        // falls from there by 0.25 / 0.80006 of its gap each frame.
        { "average: attack 0 lands on the target, release falls from it",
          EnvelopeStyle::average, 0.0f, 0.8f, 0.1f,
          { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.687523f }, { 0.5f, 0.472687f } }, 0.5f },
        { "moving: fall speed 0 keeps the threshold at 1 and the output at 0",
          EnvelopeStyle::moving, 0.5f, 0.8f, 0.0f, { { 1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 0.0f } }, 1.0f },
        // Attack 0 jumps to the target instead of dividing by zero; the next frames keep 1.
        { "moving: attack 0 jumps to the target and stays finite",
          EnvelopeStyle::moving, 0.0f, 0.8f, 0.1f,
          { { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.479167f } } },
        { "moving: release 0 drops at once and the next rise still works",
          EnvelopeStyle::moving, 0.5f, 0.0f, 0.1f,
          { { 1.0f, 0.833333f }, { 0.0f, 0.0f }, { 1.0f, 0.833333f } } },
        // The reference level alternates between y and 0.001, so the target swings up to 10^12
        // and, once past 1, the output stays there.
        { "moving: a steady input above the threshold passes 1 and stays",
          EnvelopeStyle::moving, 0.5f, 0.8f, 0.1f,
          { { 1.0f, 0.833333f }, { 1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f } } },
        { "raw: the clamped input, threshold untouched",
          EnvelopeStyle::raw, 0.0f, 0.8f, 0.1f,
          { { 0.3f, 0.3f }, { 1.7f, 1.0f }, { -0.2f, 0.0f }, { notANumber, 0.0f }, { infinity, 1.0f } }, 0.0f },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        // A new follower per row carries no history or threshold over. The raw row depends on
        // this: its expected 0 is the render-side threshold's starting value.
        DrivenEnvelope driven;
        driven.envelope->setEnvelopeStyle (row.style);
        driven.envelope->setAttack (row.attack);
        driven.envelope->setRelease (row.release);
        driven.envelope->setFallSpeed (row.fallSpeed);

        for (std::size_t i = 0; i < row.steps.size(); ++i)
        {
            SCOPED_TRACE ("frame " + std::to_string (i + 1));
            const float output = driven.frame (row.steps[i].input, 0.25);
            EXPECT_NEAR (output, row.steps[i].output, 1.0e-5f);
            // The output can read 1 while the value behind it is past 1, so that value needs its
            // own check against infinity.
            EXPECT_TRUE (std::isfinite (driven.rawValue()));
        }
        if (row.finalTreshold.has_value())
        {
            EXPECT_FLOAT_EQ (driven.renderTreshold(), *row.finalTreshold);
        }
    }
}

TEST (EnvelopeFollower, AverageRisesWhenQuietFollowsALoudPassage)
{
    DrivenEnvelope driven;
    // Attack 0 would land on the target at once. With 0.3 s, a frame of a 30th of a second closes
    // about a ninth of the gap, so the output is still below 1 when silence comes and a further
    // rise can show.
    driven.envelope->setAttack (0.5f);
    for (int i = 0; i < 20; ++i)
        driven.frame (i % 2 == 0 ? 0.9f : 1.0f, 1.0 / 30.0);
    // Ten frames of 0.9 and eleven of 1.0 sum to 20; with the silent frame the mean of all 22 is
    // about 0.909. Silence then lies ten times as far below the mean as the peak of 1 lies above
    // it.
    const float beforeSilence = driven.frame (1.0f, 1.0 / 30.0);

    // Far below the mean: the quotient is large and negative, its fourth power above 1.
    const float inSilence = driven.frame (0.0f, 1.0 / 30.0);
    EXPECT_GT (inSilence, beforeSilence);
    EXPECT_LE (inSilence, 1.0f);
}

TEST (EnvelopeFollower, UnboundedTargetsKeepTheStateFiniteAndTheOutputInRange)
{
    // Attack and release 0 with inputs alternating between silence and full level drive the
    // average style's target to huge values and back every frame.
    for (const auto style : { EnvelopeStyle::average, EnvelopeStyle::moving })
    {
        DrivenEnvelope driven;
        driven.envelope->setEnvelopeStyle (style);
        driven.envelope->setRelease (0.0f);
        for (int i = 0; i < 200; ++i)
        {
            const float output = driven.frame (i % 7 == 0 ? 1.0f : 0.001f * static_cast<float> (i % 3), 1.0 / 30.0);
            ASSERT_GE (output, 0.0f);
            ASSERT_LE (output, 1.0f);
            ASSERT_TRUE (std::isfinite (driven.rawValue()));
        }
    }
}

// The cap on the history is (1 - fallSpeed) x 2000, cut to a whole number, plus 50. A fall speed
// of 0.1 gives 1800 + 50 = 1850, and 0.8 gives 399 + 50 = 449. A fall speed of 2 gives -2000 + 50,
// which is below zero.
TEST (EnvelopeFollower, AverageHistoryIsTheTruncatedWindowPlusSlack)
{
    struct Row
    {
        float fallSpeed;
        std::size_t frames;
        std::size_t length;
    };
    // Each row runs more frames than its cap, so the length seen is the cap and not the frame
    // count.
    const Row rows[] = {
        { 0.1f, 1900, 1850 },
        { 0.5f, 1100, 1050 },
        { 0.8f, 500, 449 }, // (1 - 0.8) x 2000 is 399.99997 in 32-bit floats
        { 1.0f, 100, 50 },
        { 2.0f, 10, 1 },    // a negative window still keeps the frame's own entry
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fallSpeed);
        DrivenEnvelope driven;
        driven.envelope->setFallSpeed (row.fallSpeed);
        driven.frames (row.frames, 0.5f);
        EXPECT_EQ (driven.historyLength(), row.length);
        EXPECT_TRUE (std::isfinite (driven.rawValue()));
    }
}

TEST (EnvelopeFollower, ShrinkingTheWindowDoesNotShortenTheHistory)
{
    DrivenEnvelope driven;
    driven.frames (1900, 0.5f);
    ASSERT_EQ (driven.historyLength(), 1850u);

    // A fall speed of 0.5 caps a new history at 1050, yet the longer one stays: over these ten
    // frames as many entries leave as come in, and the excess is not cut away.
    driven.envelope->setFallSpeed (0.5f);
    driven.frames (10, 0.5f);
    EXPECT_EQ (driven.historyLength(), 1850u);
}

TEST (EnvelopeFollower, StyleChangeKeepsTheStateAndAppliesFromTheNextFrame)
{
    DrivenEnvelope driven;
    driven.frame (0.0f, 0.25);
    driven.frame (1.0f, 0.25);
    ASSERT_FLOAT_EQ (driven.rawValue(), 1.0f);

    driven.envelope->setEnvelopeStyle (EnvelopeStyle::raw);
    EXPECT_FLOAT_EQ (driven.frame (0.25f, 0.25), 0.25f);
    // The raw style bypasses the smoothed value and the history, so both still describe the two
    // average frames.
    EXPECT_FLOAT_EQ (driven.rawValue(), 1.0f);
    EXPECT_EQ (driven.historyLength(), 2u);
}

//==============================================================================
TEST (EnvelopeFollower, MainSideFollowsOnceTheMainQueueRuns)
{
    MainQueue::shared().pump();
    DrivenEnvelope driven;
    driven.envelope->setEnvelopeStyle (EnvelopeStyle::moving);
    driven.frame (1.0f, 0.25);
    const float threshold = driven.renderTreshold();

    EXPECT_EQ (driven.envelope->envelopeOutput(), 0.0f);
    EXPECT_EQ (driven.envelope->treshold(), 1.0f);
    MainQueue::shared().pump();
    EXPECT_FLOAT_EQ (driven.envelope->envelopeOutput(), 1.0f);
    EXPECT_FLOAT_EQ (driven.envelope->inputValue(), 1.0f);
    EXPECT_FLOAT_EQ (driven.envelope->treshold(), threshold);
    // A threshold still at 1 would match both before and after the pump, so the checks above need
    // it to have fallen.
    EXPECT_LT (threshold, 1.0f);
}

TEST (EnvelopeFollower, UnchangedFramesPostNothingUntilAReset)
{
    MainQueue::shared().pump();
    DrivenEnvelope driven;
    driven.envelope->setEnvelopeStyle (EnvelopeStyle::raw);
    driven.frame (0.5f, 0.25);
    driven.frame (0.5f, 0.25);
    EXPECT_EQ (MainQueue::shared().pump(), 1);
    EXPECT_FLOAT_EQ (driven.envelope->envelopeOutput(), 0.5f);

    // The reset zeroes the main side; the same output must then reach it again.
    driven.envelope->resetOutput();
    // Zero shows here without a pump, so the reset does not go through the main queue.
    EXPECT_EQ (driven.envelope->envelopeOutput(), 0.0f);
    // This frame equals the last one posted. It reaches the main side only if the reset also
    // forgot what was last posted; otherwise the output there would stay at 0.
    driven.frame (0.5f, 0.25);
    MainQueue::shared().pump();
    EXPECT_FLOAT_EQ (driven.envelope->envelopeOutput(), 0.5f);
}

TEST (EnvelopeFollower, FramePostedForAReleasedFollowerIsSkipped)
{
    MainQueue::shared().pump();
    {
        DrivenEnvelope driven;
        driven.frame (0.5f, 0.25);
        driven.envelope->resetOutput();
    }
    // Work that the reset may have left on the render queue finishes before the pump. The skipped
    // block still counts as one: it runs, finds its follower gone and does nothing.
    drainRenderQueue();
    EXPECT_EQ (MainQueue::shared().pump(), 1);
}

TEST (EnvelopeFollower, ResetClearsTheOutputAndTheMovingThresholdButKeepsTheHistory)
{
    DrivenEnvelope driven;
    driven.frame (0.0f, 0.25);
    driven.frame (1.0f, 0.25);
    driven.envelope->setEnvelopeStyle (EnvelopeStyle::moving);
    driven.frame (1.0f, 0.25);
    ASSERT_LT (driven.renderTreshold(), 1.0f);

    driven.envelope->resetOutput();
    EXPECT_EQ (driven.envelope->envelopeOutput(), 0.0f);
    EXPECT_EQ (driven.rawValue(), 0.0f);
    EXPECT_EQ (driven.historyLength(), 2u);

    // With no fall the threshold does not move after the reset sets it back to 1.
    driven.envelope->setFallSpeed (0.0f);
    driven.frame (1.0f, 0.25);
    EXPECT_EQ (driven.renderTreshold(), 1.0f);
}

//==============================================================================
TEST (EnvelopeFollower, StageLabelsShowWholeMilliseconds)
{
    DrivenEnvelope driven;
    // A stage is multiplied by 600 ms and cut, not rounded: release 0.8 gives 480, and an attack
    // of 0.0015 gives 0.9, shown as 0.
    EXPECT_EQ (driven.envelope->attackText().get(), "Attack 0 ms");
    EXPECT_EQ (driven.envelope->releaseText().get(), "Release 480 ms");

    struct Row
    {
        float attack;
        const char* label;
    };
    for (const auto& row : { Row { 0.5f, "Attack 300 ms" }, Row { 0.0015f, "Attack 0 ms" }, Row { 1.0f, "Attack 600 ms" } })
    {
        driven.envelope->setAttack (row.attack);
        EXPECT_EQ (driven.envelope->attackText().get(), row.label);
    }
    driven.envelope->setRelease (0.25f);
    EXPECT_EQ (driven.envelope->releaseText().get(), "Release 150 ms");
}

TEST (EnvelopeFollower, StageSettersRefuseValuesThatAreNotFinite)
{
    DrivenEnvelope driven;
    using Setter = void (EnvelopeGenerator::*) (float);
    for (const Setter setter : { &EnvelopeGenerator::setAttack, &EnvelopeGenerator::setRelease, &EnvelopeGenerator::setFallSpeed })
        for (const float value : { notANumber, infinity, -infinity })
            EXPECT_THROW ((driven.envelope.get()->*setter) (value), std::invalid_argument);

    // The refused calls leave the defaults and the derived label unchanged. JSON cannot write NaN
    // or infinity, so encoding relies on this refusal.
    EXPECT_EQ (driven.envelope->attack().get(), 0.0f);
    EXPECT_EQ (driven.envelope->release().get(), 0.8f);
    EXPECT_EQ (driven.envelope->fallSpeed().get(), 0.1f);
    EXPECT_EQ (driven.envelope->attackText().get(), "Attack 0 ms");
    EXPECT_NO_THROW (toJson (*driven.envelope));
}

TEST (EnvelopeFollower, TresholdSetterClampsAndReachesBothSides)
{
    DrivenEnvelope driven;
    struct Row
    {
        float given;
        float stored;
    };
    // Unlike the stage setters this one accepts NaN, which becomes 0, and pulls other values into
    // 0 to 1. No frame or pump comes before the reads, so the call alone updates both sides.
    for (const auto& row : { Row { 0.4f, 0.4f }, Row { -0.5f, 0.0f }, Row { 1.5f, 1.0f }, Row { notANumber, 0.0f } })
    {
        driven.envelope->setTreshold (row.given);
        EXPECT_EQ (driven.envelope->treshold(), row.stored);
        EXPECT_EQ (driven.renderTreshold(), row.stored);
    }

    // A raw frame keeps the set threshold, and the main side keeps it after the frame lands.
    driven.envelope->setEnvelopeStyle (EnvelopeStyle::raw);
    driven.envelope->setTreshold (0.3f);
    // A frame carries the render side's threshold to the main side, so a setter that changed the
    // main side alone would have its 0.3 overwritten here.
    driven.frame (0.8f, 0.25);
    MainQueue::shared().pump();
    EXPECT_FLOAT_EQ (driven.envelope->treshold(), 0.3f);
}

//==============================================================================
TEST (EnvelopeCoding, EncodesTheFourSettingsInOrder)
{
    DrivenEnvelope driven;
    // The treshold written is the main side's, which starts at 1 while the render side starts at
    // 0. The style is not stored, as the second check shows.
    EXPECT_EQ (toJson (*driven.envelope).dump(), R"({"attack":0.0,"release":0.8,"fall_speed":0.1,"treshold":1.0})");

    driven.envelope->setAttack (0.5f);
    driven.envelope->setEnvelopeStyle (EnvelopeStyle::raw);
    EXPECT_EQ (toJson (*driven.envelope).dump(), R"({"attack":0.5,"release":0.8,"fall_speed":0.1,"treshold":1.0})");
}

TEST (EnvelopeCoding, DecodingAppliesTheSettersAndRestartsTheRenderThreshold)
{
    double now = 50.0;
    auto envelope = std::make_shared<EnvelopeGenerator> ([&now] { return now; });
    JsonCoder<EnvelopeGenerator>::decodeInto (*envelope, parseJson (R"({"attack": 0.5, "release": 0.25,
                                                                       "treshold": 0.3, "fall_speed": 0.0})"), {});
    EXPECT_EQ (envelope->attack().get(), 0.5f);
    EXPECT_EQ (envelope->attackText().get(), "Attack 300 ms");
    EXPECT_EQ (envelope->releaseText().get(), "Release 150 ms");
    EXPECT_EQ (envelope->treshold(), 0.3f);
    // The main side took 0.3, but the render side begins again at its starting value of 0.
    EXPECT_EQ (onRenderQueue ([&] { return envelope->renderTreshold(); }), 0.0f);

    // The render copies took the decoded values: an attack of 0.3 s rises by 0.25 / 0.30006 of
    // the gap, and with no fall the moving threshold stays where its first frame set it.
    const auto frame = [&] (float input) {
        now += 0.25;
        return onRenderQueue ([&] {
            envelope->process (input);
            return envelope->envelopeRenderOutput();
        });
    };
    // A quiet frame first puts the mean below the next peak; a first frame on its own has peak
    // equal to mean and puts out 0.
    frame (0.0f);
    EXPECT_NEAR (frame (1.0f), 0.833167f, 1.0e-5f);
    envelope->setEnvelopeStyle (EnvelopeStyle::moving);
    frame (1.0f);
    EXPECT_EQ (onRenderQueue ([&] { return envelope->renderTreshold(); }), 1.0f);
}

TEST (EnvelopeCoding, EveryKeyIsRequired)
{
    // The first four texts each drop one key, the fifth gives attack the wrong type and the last
    // is no object. The outer error is the same for all of them; the detail is in the underlying
    // one.
    const char* texts[] = {
        R"({"release": 0.8, "treshold": 1, "fall_speed": 0.1})",
        R"({"attack": 0, "treshold": 1, "fall_speed": 0.1})",
        R"({"attack": 0, "release": 0.8, "fall_speed": 0.1})",
        R"({"attack": 0, "release": 0.8, "treshold": 1})",
        R"({"attack": "fast", "release": 0.8, "treshold": 1, "fall_speed": 0.1})",
        R"([0, 0.8, 1, 0.1])",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        try
        {
            decodeJsonText<std::shared_ptr<EnvelopeGenerator>> (text);
            ADD_FAILURE() << "decoded";
        }
        catch (const DecodingError& error)
        {
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for EnvelopeGenerator");
            EXPECT_NE (error.underlying(), nullptr);
        }
    }
}

} // namespace
} // namespace qv::test
