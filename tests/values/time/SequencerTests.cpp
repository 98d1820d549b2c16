/*
 * Drives a step sequencer with hand-made phases and checks the value it plays, the step it reports
 * and its JSON form. A phase times the multiplier's factor gives a position, which wraps over the
 * active steps and picks a step; an inactive step leaves the last played value in force. The value
 * comes back at once, while the current step changes later through a block on the main queue, so
 * tests pump that queue before reading it. Since the held value and the current step persist
 * between calls, the order of calls within a test matters. The JSON tests cover what is stored,
 * what is optional and how bad input is reported.
 */
#include "values/Sequencer.h"

#include "DecodeFailure.h"
#include "platform/dispatch/MainQueue.h"
#include "values/GlobalTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::test {

namespace {

// The phase at which the default 1/16 rate (factor 1024) reaches position x of the loop.
float phaseAt (float x)
{
    // Dividing by a power of two loses no precision here, so multiplying by 1024 gives x back
    // exactly and 7.99 can't slip into step 8.
    return x / 1024.0f;
}

} // namespace

// Each test starts and ends with an empty main queue, so the blocks it counts are its own.
class SequencerTest : public testing::Test
{
protected:
    SequencerTest()
    {
        // Runs blocks that earlier tests left behind, which would otherwise be added to the counts
        // returned by pump in this one.
        MainQueue::shared().pump();
        // Step i holds i x 0.1, so an output names the step that made it: 0.3 can only come from
        // step 3.
        for (std::size_t i = 0; i < sequencer->stepValues().size(); ++i)
            sequencer->stepValues()[i]->setValue (static_cast<float> (i) * 0.1f);
    }

    // The body runs before the members are destroyed, so a sequencer the test still holds is alive
    // while its last blocks run.
    ~SequencerTest() override { MainQueue::shared().pump(); }

    // Gives the sequencer's own step, so a change made through it counts from the next call of
    // value. The index must be below 16, and the sequencer must not have been reset.
    SequencerStepValue& step (std::size_t index) { return *sequencer->stepValues()[index]; }

    // Held through a shared pointer so that a test can drop it while a block is still queued.
    std::shared_ptr<Sequencer> sequencer = std::make_shared<Sequencer>();
};

TEST_F (SequencerTest, StartsWithSixteenSilentStepsEightInTheLoop)
{
    // The fixture has already filled its own sequencer with values, so the defaults need a new
    // one.
    const Sequencer fresh;
    ASSERT_EQ (fresh.stepValues().size(), 16u);
    for (const auto& each : fresh.stepValues())
    {
        EXPECT_EQ (each->value(), 0.0f);
        EXPECT_TRUE (each->isActive());
    }
    EXPECT_EQ (fresh.activeSteps(), 8);
    EXPECT_FALSE (fresh.isPaused());
    EXPECT_FALSE (fresh.isMoving());
    EXPECT_EQ (fresh.timeWrapper(), (TimeWrapper { TimeSource::time, TimeMultiplier::x1024 }));
    EXPECT_EQ (fresh.currentStep(), 0);
    EXPECT_EQ (fresh.renderedValue(), 0.0f);
    EXPECT_EQ (fresh.lastStepStart(), 0.0f);
}

// The whole part of the position, modulo the loop length, picks the step: 7.99 is still step 7,
// 8.0 is step 0 again, and 13.0 is step 5. The value returned is also kept as the rendered value.
TEST_F (SequencerTest, PlaysTheStepReachedAndLoopsOverTheActiveSteps)
{
    struct Row
    {
        float position; // F x phase
        float expected;
    };
    const Row rows[] = {
        { 0.0f, 0.0f },
        { 3.5f, 0.3f },
        { 7.99f, 0.7f },
        { 8.0f, 0.0f },   // the loop of eight wraps
        { 13.0f, 0.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.position);
        EXPECT_EQ (sequencer->value (phaseAt (row.position)), row.expected);
        EXPECT_EQ (sequencer->renderedValue(), row.expected);
    }
}

TEST_F (SequencerTest, HoldsTheLastActiveValueOverInactiveSteps)
{
    step (4).setActive (false);
    step (5).setActive (false);

    // This call has to come first, as it makes step 3 the last one played. Positions 4.2 and 5.9
    // fall on inactive steps and repeat its 0.3, and the recorded start stays at 3 until step 6
    // plays.
    EXPECT_EQ (sequencer->value (phaseAt (3.2f)), 0.3f);
    EXPECT_EQ (sequencer->value (phaseAt (4.2f)), 0.3f);
    EXPECT_EQ (sequencer->value (phaseAt (5.9f)), 0.3f);
    EXPECT_EQ (sequencer->lastStepStart(), 3.0f);
    EXPECT_EQ (sequencer->value (phaseAt (6.0f)), 0.6f);
}

TEST_F (SequencerTest, AllStepsInactiveStayAtTheHeldValue)
{
    // With no active step there is nothing to play, so the initial held value of 0 is returned,
    // and reaching positions 2.5 and 7.5 posts no block.
    const auto silent = std::make_shared<Sequencer>();
    for (const auto& each : silent->stepValues())
        each->setActive (false);

    for (const float position : { 0.5f, 2.5f, 7.5f })
        EXPECT_EQ (silent->value (phaseAt (position)), 0.0f);
    EXPECT_EQ (MainQueue::shared().pump(), 0) << "the current step does not move";
}

// While moving, the output is the step's value plus the distance from that step's start divided by
// the loop length. At 1.5 that is 0.25 + 0.5 / 4 = 0.375. The slope is 1 / 4 per step whatever the
// next step holds; the values chosen here make the ramps join up.
TEST_F (SequencerTest, MovingGlidesInOneRampPerLoop)
{
    sequencer->setActiveSteps (4);
    sequencer->setMoving (true);
    // Quarters are exact in binary, which lets the results be compared without a tolerance.
    for (std::size_t i = 0; i < 4; ++i)
        step (i).setValue (static_cast<float> (i) * 0.25f);

    // Steps 0, 0.25, 0.5, 0.75 over four steps: the output is position / 4.
    for (const float position : { 0.0f, 0.5f, 1.0f, 1.5f, 2.25f, 3.0f, 3.875f, 4.5f })
    {
        SCOPED_TRACE (position);
        EXPECT_EQ (sequencer->value (phaseAt (position)), std::fmod (position, 4.0f) / 4.0f);
    }
}

TEST_F (SequencerTest, MovingKeepsRisingOverInactiveSteps)
{
    sequencer->setActiveSteps (4);
    sequencer->setMoving (true);
    step (2).setActive (false);

    // Playing step 1 sets the value and the start that the next line builds on: 0.1 + (2.5 - 1) /
    // 4 = 0.475.
    EXPECT_EQ (sequencer->value (phaseAt (1.0f)), 0.1f);
    EXPECT_EQ (sequencer->value (phaseAt (2.5f)), 0.1f + 1.5f / 4.0f) << "measured from step 1";

    // Wrapping onto an inactive step 0 glides back from the last active step: negative.
    step (0).setActive (false);
    // Makes step 3 the last active one, with start 3. Position 4.5 then wraps to 0.5, and the
    // distance is taken without adding a loop: 0.3 - 2.5 / 4 = -0.325.
    EXPECT_EQ (sequencer->value (phaseAt (3.0f)), 0.3f);
    EXPECT_EQ (sequencer->value (phaseAt (4.5f)), 0.3f + (0.5f - 3.0f) / 4.0f);
}

TEST_F (SequencerTest, PausedFreezesOnTheCurrentStep)
{
    // Sets the step directly, with no block to wait for, unlike a step reached by playing.
    sequencer->setCurrentStep (5);
    sequencer->setPaused (true);

    // The phase is ignored while paused, even a negative one, which would give 0 if the sequencer
    // were running.
    for (const float position : { 0.0f, 2.5f, 7.5f, -3.0f })
        EXPECT_EQ (sequencer->value (phaseAt (position)), 0.5f);

    step (5).setActive (false);
    step (6).setValue (0.9f);
    sequencer->setCurrentStep (6);
    // Called for its effect only: it plays step 6 and so makes 0.9 the held value, which the
    // inactive step 5 then falls back on.
    sequencer->value (0.0f);
    sequencer->setCurrentStep (5);
    EXPECT_EQ (sequencer->value (0.0f), 0.9f) << "paused on an inactive step: the held value";

    sequencer->setPaused (false);
    EXPECT_EQ (sequencer->value (phaseAt (2.5f)), 0.2f) << "resuming jumps back to the clock";
}

TEST_F (SequencerTest, NegativeOrNonFinitePhaseGivesNothing)
{
    // Leaves 0.3 as the held value and then runs the block this posts, so the later count covers
    // the negative phases alone.
    sequencer->value (phaseAt (3.0f));
    MainQueue::shared().pump();

    // The 0 returned is neither a step's value nor the held one: the held 0.3 is left alone and no
    // step change is posted.
    for (const float phase : { phaseAt (-0.5f), phaseAt (-3.5f), -0.999f })
    {
        SCOPED_TRACE (phase);
        EXPECT_EQ (sequencer->value (phase), 0.0f);
        EXPECT_EQ (sequencer->renderedValue(), 0.3f) << "the held value stays";
    }
    EXPECT_EQ (MainQueue::shared().pump(), 0);

    // A non-finite phase counts as 0: step 0, never an undefined index.
    for (const float phase : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (sequencer->value (phase), 0.0f);
}

// The length is kept between 1 and the number of steps. The lower bound matters because the
// position is wrapped by this length, and a loop of 0 would leave nothing to wrap over.
TEST_F (SequencerTest, LoopLengthIsClampedToTheSteps)
{
    struct Row
    {
        int requested;
        int expected;
    };
    const Row rows[] = { { 1, 1 }, { 3, 3 }, { 16, 16 }, { 17, 16 }, { 1000, 16 }, { 0, 1 }, { -4, 1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.requested);
        sequencer->setActiveSteps (row.requested);
        EXPECT_EQ (sequencer->activeSteps(), row.expected);
    }

    sequencer->setActiveSteps (0);
    EXPECT_EQ (sequencer->value (phaseAt (5.5f)), 0.0f) << "a loop of one plays step 0";
}

// At this rate a beat is four steps, so beat 255.25 is position 1021, and 1021 modulo 3 is 1. The
// clock wraps at beat 256, where the position falls from 1024 to 0 and the loop starts over,
// although 1024 modulo 3 would be step 1.
TEST_F (SequencerTest, ShortLoopRestartsWhenTheBarCycleWraps)
{
    sequencer->setActiveSteps (3);
    GlobalTime clock;

    // At 1/16 a bar cycle holds 1024 steps, which three does not divide: step 0 plays twice.
    struct Row
    {
        float beat;
        float expected;
    };
    const Row rows[] = {
        { 255.25f, 0.1f }, // position 1021: step 1
        { 255.5f, 0.2f },  // 1022: step 2
        { 255.75f, 0.0f }, // 1023: step 0
        { 256.0f, 0.0f },  // wrapped to 0: step 0 again
        { 256.25f, 0.1f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.beat);
        clock.update (row.beat, 0.0f, 0.0f);
        EXPECT_EQ (sequencer->frameValue (&clock), row.expected);
    }
}

TEST_F (SequencerTest, FrameValueReadsThePhaseOfItsTimeSource)
{
    EXPECT_EQ (sequencer->frameValue (nullptr), 0.0f) << "no clock: phase 0, step 0";

    GlobalTime clock;
    // The beat stays at 0 in both updates, so a phase taken from the beat would give step 0. The
    // constant time moves by 0.1 per update all the same.
    clock.update (0.0f, 0.0f, 0.0f);
    clock.update (0.0f, 0.0f, 0.0f);
    sequencer->setMultiplier (TimeMultiplier::x16);
    sequencer->setTimeSource (TimeSource::timeConstant);
    // Constant time 0.2 after two frames, x 16 = 3.2: step 3, whatever the beat.
    EXPECT_EQ (sequencer->frameValue (&clock), 0.3f);
}

// The step to show is compared with the current one, which changes only when the queue is pumped.
// Two frames on step 3 before the pump therefore both see step 0 and post a block each, while a
// frame after it sees step 3 and posts none.
TEST_F (SequencerTest, CurrentStepReachesTheMainQueue)
{
    EXPECT_EQ (sequencer->value (phaseAt (3.5f)), 0.3f);
    EXPECT_EQ (sequencer->currentStep(), 0) << "changes only on the main queue";

    sequencer->value (phaseAt (3.7f));
    EXPECT_EQ (MainQueue::shared().pump(), 2) << "each frame before the main queue ran posts again";
    EXPECT_EQ (sequencer->currentStep(), 3);

    sequencer->value (phaseAt (3.9f));
    EXPECT_EQ (MainQueue::shared().pump(), 0) << "nothing to tell once the step is current";
}

TEST_F (SequencerTest, CurrentStepChangeIsAnnounced)
{
    // One posted block that moves the step from 0 to 2 must give one announcement.
    int changes = 0;
    const auto subscription = sequencer->subscribe ([&] { ++changes; });
    sequencer->value (phaseAt (2.0f));
    MainQueue::shared().pump();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (sequencer->currentStep(), 2);
}

TEST_F (SequencerTest, PostedStepOutlivedByNothing)
{
    sequencer->value (phaseAt (6.0f));
    // Drops the fixture's sequencer with its block still queued. The block still counts as run, so
    // the pump returns 1.
    sequencer.reset();
    EXPECT_EQ (MainQueue::shared().pump(), 1) << "the block runs and finds no sequencer";
}

// A refused value is reported by the return value and leaves the old one in place. The constructor
// has no earlier value to keep, so it starts at 0 instead.
TEST (SequencerStepValue, RefusesNonFiniteValues)
{
    SequencerStepValue step (0.4f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        EXPECT_FALSE (step.setValue (bad));
        EXPECT_EQ (step.value(), 0.4f);
    }
    EXPECT_TRUE (step.setValue (0.6f));
    EXPECT_EQ (step.value(), 0.6f);
    EXPECT_EQ (SequencerStepValue (std::numeric_limits<float>::quiet_NaN()).value(), 0.0f);
}

//==============================================================================
// JSON

TEST (SequencerStepValueJson, WritesValueThenActiveAndReadsBack)
{
    // The id is not among the written keys, so the decoded step has an id of its own.
    SequencerStepValue step (0.25f);
    step.setActive (false);
    EXPECT_EQ (toJson (step).dump(), R"({"value":0.25,"is_active":false})");

    const auto decoded = fromJson<std::shared_ptr<SequencerStepValue>> (toJson (step));
    EXPECT_EQ (decoded->value(), 0.25f);
    EXPECT_FALSE (decoded->isActive());
    EXPECT_NE (decoded->id(), step.id());
}

// Only a real boolean can switch a step off. Missing, text, null and even the number 0 leave it
// active, and none of them makes decoding fail.
TEST (SequencerStepValueJson, UnreadableActiveFlagMeansActive)
{
    for (const char* text : { R"({"value":0.5})", R"({"value":0.5,"is_active":"no"})",
                              R"({"value":0.5,"is_active":null})", R"({"value":0.5,"is_active":0})" })
    {
        SCOPED_TRACE (text);
        const auto decoded = decodeJsonText<std::shared_ptr<SequencerStepValue>> (text);
        EXPECT_EQ (decoded->value(), 0.5f);
        EXPECT_TRUE (decoded->isActive());
    }
}

// The value has no such fallback: missing, text or null fails. A bare number fails too when a step
// is decoded alone, although a sequencer accepts numbers in its list of steps.
TEST (SequencerStepValueJson, MissingOrBadValueFails)
{
    for (const char* text : { R"({"is_active":true})", R"({"value":"0.5"})", R"({"value":null})", "0.5" })
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<std::shared_ptr<SequencerStepValue>> (text);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for SequencerValues");
        // The console line is compared whole, so its spelling and line end are part of what must
        // stay the same.
        EXPECT_EQ (failure->console, "Errror " + failure->underlying + "\n");
    }
}

TEST_F (SequencerTest, JsonWritesTheStoredKeysInOrder)
{
    sequencer->setMultiplier (TimeMultiplier::x3);
    sequencer->setTimeSource (TimeSource::audioLow);
    sequencer->setActiveSteps (5);
    sequencer->setPaused (true);
    // Set so that the key list below shows that moving is not written.
    sequencer->setMoving (true);
    step (1).setActive (false);

    const auto json = toJson (*sequencer);
    std::vector<std::string> keys;
    for (const auto& member : json.items())
        keys.push_back (member.key());
    EXPECT_EQ (keys, (std::vector<std::string> { "multiplier", "time_source", "active_steps", "step_values", "is_paused" }));
    // The factor of x3 is 192, not 3; 3 is the stored number of skip1.
    EXPECT_EQ (json["multiplier"], 192);
    EXPECT_EQ (json["time_source"], "audioLow");
    EXPECT_EQ (json["active_steps"], 5);
    EXPECT_EQ (json["is_paused"], true);
    ASSERT_EQ (json["step_values"].size(), 16u);
    // The float must be written in its short form. Widened to a double as it stands, 0.1f would
    // print as 0.10000000149011612.
    EXPECT_EQ (json["step_values"][1].dump(), R"({"value":0.1,"is_active":false})");
}

TEST_F (SequencerTest, JsonRoundTripKeepsTheStoredFieldsOnly)
{
    sequencer->setMultiplier (TimeMultiplier::x256);
    sequencer->setTimeSource (TimeSource::audioHighStatic);
    sequencer->setActiveSteps (12);
    sequencer->setPaused (true);
    sequencer->setMoving (true);
    // Moving and the current step are given non-default values so that their loss in the round
    // trip can be seen.
    sequencer->setCurrentStep (7);
    step (9).setActive (false);

    const auto decoded = fromJson<std::shared_ptr<Sequencer>> (toJson (*sequencer));
    EXPECT_NE (decoded->id(), sequencer->id());
    EXPECT_EQ (decoded->timeWrapper(), (TimeWrapper { TimeSource::audioHighStatic, TimeMultiplier::x256 }));
    EXPECT_EQ (decoded->activeSteps(), 12);
    EXPECT_TRUE (decoded->isPaused());
    EXPECT_FALSE (decoded->isMoving()) << "not stored";
    EXPECT_EQ (decoded->currentStep(), 0) << "not stored";
    ASSERT_EQ (decoded->stepValues().size(), 16u);
    // All sixteen steps are stored, including the four beyond the loop of twelve.
    for (std::size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ (decoded->stepValues()[i]->value(), step (i).value());
        EXPECT_EQ (decoded->stepValues()[i]->isActive(), i != 9);
    }
}

TEST (SequencerJson, StepValuesReadAsPlainNumbersOrAsObjects)
{
    // The number of steps comes from the list read, here 3 and not the usual 16. A plain number
    // becomes an active step with that value.
    const auto fromNumbers = decodeJsonText<std::shared_ptr<Sequencer>> (
        R"({"multiplier":1024,"active_steps":2,"step_values":[0.2,0.4,0.6],"is_paused":false})");
    ASSERT_EQ (fromNumbers->stepValues().size(), 3u);
    EXPECT_EQ (fromNumbers->stepValues()[2]->value(), 0.6f);
    EXPECT_TRUE (fromNumbers->stepValues()[2]->isActive());
    EXPECT_EQ (fromNumbers->timeSource(), TimeSource::time) << "time_source is optional";

    const auto fromObjects = decodeJsonText<std::shared_ptr<Sequencer>> (
        R"({"multiplier":1024,"active_steps":2,"step_values":[{"value":0.2},{"value":0.4,"is_active":false}],"is_paused":false})");
    ASSERT_EQ (fromObjects->stepValues().size(), 2u);
    EXPECT_EQ (fromObjects->stepValues()[1]->value(), 0.4f);
    EXPECT_FALSE (fromObjects->stepValues()[1]->isActive());
}

// A stored length outside the range is corrected, not refused: 8 over three steps becomes 3. Even
// 99999999999, too large for a 32-bit int, ends up as the step count instead of wrapping round or
// failing.
TEST (SequencerJson, StoredLoopLengthIsClampedToTheStepsRead)
{
    struct Row
    {
        const char* activeSteps;
        const char* steps;
        int expected;
    };
    const Row rows[] = {
        { "8", "[0.2,0.4,0.6]", 3 },
        { "0", "[0.2,0.4,0.6]", 1 },
        { "-3", "[0.2]", 1 },
        { "2", "[]", 1 },
        { "99999999999", "[0.1,0.2]", 2 },
    };

    for (const auto& row : rows)
    {
        const std::string text = std::string (R"({"multiplier":1024,"active_steps":)") + row.activeSteps
                               + R"(,"step_values":)" + row.steps + R"(,"is_paused":false})";
        SCOPED_TRACE (text);
        const auto decoded = decodeJsonText<std::shared_ptr<Sequencer>> (text);
        EXPECT_EQ (decoded->activeSteps(), row.expected);
        // The row with an empty list matters most here, since its loop length is 1 but there is no
        // step 0 to read.
        EXPECT_TRUE (std::isfinite (decoded->value (0.7f)));
    }
}

TEST (SequencerJson, BadInputFailsAsWrongTypeForSequencer)
{
    // The first four texts each lack one required key, and the others have one bad type or value.
    // An empty step list is accepted on its own, so it is not what fails here. A time source may
    // be missing but not unknown, and a list may hold numbers or objects but not a mix of both.
    const char* cases[] = {
        R"({"active_steps":8,"step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8,"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8,"step_values":[]})",
        R"({"multiplier":5,"active_steps":8,"step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"time_source":"later","active_steps":8,"step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"active_steps":"8","step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8.5,"step_values":[],"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8,"step_values":[0.5,{"value":0.5}],"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8,"step_values":{"value":0.5},"is_paused":false})",
        R"({"multiplier":1024,"active_steps":8,"step_values":[],"is_paused":"no"})",
        R"([])",
    };

    for (const char* text : cases)
    {
        SCOPED_TRACE (text);
        const auto failure = decodeFailure<std::shared_ptr<Sequencer>> (text);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->description, "Wrong type for Sequencer");
        // One line, the innermost failure, however deep it lies.
        EXPECT_EQ (std::count (failure->console.begin(), failure->console.end(), '\n'), 1) << failure->console;
        // A fault deep inside, such as in a step, is wrapped by the sequencer's own error. The
        // description names the sequencer, while the console line has to end with the original
        // cause.
        EXPECT_TRUE (failure->console.ends_with (" " + failure->innermost + "\n")) << failure->console;
    }
}

} // namespace qv::test
