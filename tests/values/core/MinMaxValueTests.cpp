/*
 * Pins down the arithmetic of a range shaper, the traffic between its main and render sides, and
 * its JSON form. Settings made through the setters travel to the render side over the render
 * queue; passes run there, and changed outputs come back to the observers over the main queue. The
 * order of setting, draining, passing and settling therefore decides what a case sees. Many
 * expected outputs are exact floats, so even a regrouped sum in the shaping can fail a case.
 */
#include "values/MinMaxValue.h"

#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <limits>

namespace qv::test {

namespace {

// Lets the timed blocks that earlier cases of this program left on the main queue (the debounced
// announcements of control sets) run first, so a case that counts the posts it causes counts only
// its own.
void waitOutEarlierTimers()
{
    // The thirty seconds only bound the wait. Nothing here checks whether the timers really ran
    // out, so leftovers would show up as a wrong count in the calling case.
    MainQueue::shared().pumpUntil ([] { return MainQueue::shared().pendingTimers() == 0; },
                                   std::chrono::seconds (30));
}

// The settings a control would give a range, applied through the setters.
struct Shaping
{
    // These defaults leave an input in 0 to 1 as it is, apart from rounding in the last digits.
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float tresholdMin = 0.0f;
    float tresholdMax = 1.0f;
    float offset = 0.0f;
    bool invert = false;
};

std::shared_ptr<MinMaxValue> makeScale (const Shaping& shaping = {})
{
    auto scale = std::make_shared<MinMaxValue>();
    scale->setMinValue (shaping.minValue);
    scale->setMaxValue (shaping.maxValue);
    scale->setTresholdMin (shaping.tresholdMin);
    scale->setTresholdMax (shaping.tresholdMax);
    scale->setOffset (shaping.offset);
    scale->setInvertValue (shaping.invert);
    // Setters post work, including passes of their own. Without this wait, that work could still
    // be under way when a case starts counting what its own passes cause.
    settle();
    return scale;
}

// One pass over the given input, on the render queue.
float pass (MinMaxValue& scale, float input)
{
    // Input, pass and reading share one block, so no pass queued by a setter can slip in between
    // and change the output being read.
    return onRenderQueue ([&] {
        scale.setInputValue (input);
        scale.renderValue();
        return scale.outputValue();
    });
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

} // namespace

//==============================================================================
// The shaping pass.

TEST (MinMaxValue, ShapingGivesTheExactFloatOutputs)
{
    struct Row
    {
        const char* what;
        Shaping shaping;
        float input;
        float output;
    };

    // The odd last digits come from the 1e-7 added to the window width. For the default window, 1
    // + 1e-7 rounds to the next float above 1, about 1.0000001, so input 0.5 gives 0.49999994 and
    // input 1 gives 0.99999988. Tidying these to 0.5 and 1 would break the case.
    const Row rows[] = {
        { "defaults, 0",                    {},                                    0.0f,  0.0f },
        { "defaults, 0.5",                  {},                                    0.5f,  0.49999994f },
        { "defaults, 1",                    {},                                    1.0f,  0.99999988f },
        { "range 0.2..0.8, 1",              { .minValue = 0.2f, .maxValue = 0.8f }, 1.0f,  0.79999995f },
        { "range 0.2..0.8, 0.5",            { .minValue = 0.2f, .maxValue = 0.8f }, 0.5f,  0.5f },
        { "inverted range, 0",              { .minValue = 1.0f, .maxValue = 0.0f }, 0.0f,  1.0f },
        { "range 1..1 keeps 1",             { .minValue = 1.0f, .maxValue = 1.0f }, 1.0f,  1.0f },
        { "offset 0.5 wraps",               { .offset = 0.5f },                    0.75f, 0.25f },
        { "offset 0.5 below the top",       { .offset = 0.5f },                    0.5f,  0.99999994f },
        { "offset -0.25",                   { .offset = -0.25f },                  0.5f,  0.24999994f },
        { "offset -0.75 stays negative",    { .offset = -0.75f },                  0.5f,  -0.25000006f },
        { "step window, above",             { .tresholdMin = 0.5f, .tresholdMax = 0.5f }, 0.6f, 1.0f },
        { "step window, just above",        { .tresholdMin = 0.5f, .tresholdMax = 0.5f }, 0.50001f, 1.0f },
        { "step window, at the edge",       { .tresholdMin = 0.5f, .tresholdMax = 0.5f }, 0.5f, 0.0f },
        { "step window, below",             { .tresholdMin = 0.5f, .tresholdMax = 0.5f }, 0.4f, 0.0f },
        { "window 0.25..0.75, 0.75",        { .tresholdMin = 0.25f, .tresholdMax = 0.75f }, 0.75f, 0.99999976f },
        { "window 0.25..0.75, below",       { .tresholdMin = 0.25f, .tresholdMax = 0.75f }, 0.1f, 0.0f },
        { "inverted, 0.3",                  { .invert = true },                    0.3f,  0.69999993f },
        { "not a number, min 0.2",          { .minValue = 0.2f },                  nan,   0.2f },
        { "not a number, offset 0.3",       { .offset = 0.3f },                    nan,   0.3f },
        { "infinity clamps to the top",     {},                                    std::numeric_limits<float>::infinity(), 1.0f },
    };

    // Each row gets a fresh value, so no held input or output carries over from the row before.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto scale = makeScale (row.shaping);
        EXPECT_EQ (pass (*scale, row.input), row.output);
        // This has to hold for the rows with output 0 too, so the flag cannot be derived from the
        // output being nonzero.
        EXPECT_TRUE (onRenderQueue ([&] { return scale->hasRendered(); }));
    }
}

TEST (MinMaxValue, ShapingMatchesTheDirectFormulaBitForBit)
{
    // The pass works out the window and range widths once per change of the settings and skips
    // the remainder call inside (-1, 1); neither may change a single bit of any output, signed
    // zeros and wrapped values included.
    const auto direct = [] (const Shaping& shaping, float input) {
        // NaN fails the comparison and so becomes 0, as negative numbers do. That is why a NaN
        // input yields the minimum plus the offset, while infinity is capped at 1.
        const auto unit = [] (float x) { return x >= 0.0f ? std::min (x, 1.0f) : 0.0f; };
        const float v = shaping.invert ? 1.0f - input : input;
        // The 1e-7 keeps a window without width from dividing by zero. With both edges at 0.5,
        // input 0.6 gives about a million, clamped to 1, and input 0.5 gives exactly 0, which
        // makes the window a step that opens just above its edge.
        const float t = unit ((v - shaping.tresholdMin) / (shaping.tresholdMax - shaping.tresholdMin + 1e-7f));
        const float y = unit (shaping.minValue + t * (shaping.maxValue - shaping.minValue));
        const float out = shaping.offset + y;
        // A sum of exactly 1 is kept, since the remainder would turn the top of the range into 0.
        // Other sums wrap: 0.5 + 0.75 = 1.25 gives 0.25. fmod takes the sign of its first
        // argument, so 0.5 - 0.75 stays at -0.25 and does not become 0.75.
        return out != 1.0f ? std::fmod (out, 1.0f) : out;
    };

    const Shaping shapings[] = {
        {},
        { .minValue = 0.3f, .maxValue = 0.7f, .invert = true },
        { .minValue = 0.9f, .maxValue = 0.1f, .tresholdMin = 0.2f, .tresholdMax = 0.6f },
        { .tresholdMin = 0.5f, .tresholdMax = 0.5f },
    };
    // Offsets inside, on and beyond -1 to 1 put the sums on both sides of the shortcut. With a
    // shaped value near 0.5, offset 0.3 gives 0.8 and needs no remainder, while 1.7 gives 2.2 and
    // wraps to about 0.2.
    const float offsets[] = { 0.0f, -0.0f, 0.3f, -0.3f, 0.999f, 1.0f, -1.0f, 1.7f, -1.7f, 2.0f };
    const float inputs[] = { 0.0f, -0.0f, 0.1f, 0.25f, 0.5f, 0.7f, 0.95f, 1.0f, 1.5f, -0.2f };

    for (const auto& base : shapings)
        for (const float offset : offsets)
        {
            auto shaping = base;
            shaping.offset = offset;
            auto scale = makeScale (shaping);
            // One object takes all inputs in turn, so the widths worked out once have to stay
            // right over many passes.
            for (const float input : inputs)
            {
                SCOPED_TRACE (testing::Message() << "offset " << offset << ", input " << input);
                const float shaped = pass (*scale, input);
                const float expected = direct (shaping, input);
                // A zero of the other sign equals the output the pass holds, which then stays.
                if (expected == 0.0f)
                    EXPECT_EQ (shaped, 0.0f);
                else
                    EXPECT_EQ (std::bit_cast<std::uint32_t> (shaped), std::bit_cast<std::uint32_t> (expected));
            }
        }
}

TEST (MinMaxValue, ThresholdOutputIsTheClampedPositionInTheWindow)
{
    auto scale = makeScale ({ .tresholdMin = 0.25f, .tresholdMax = 0.75f });
    // Only input 0 has been shaped so far. It lies below the window, so the position is 0.
    EXPECT_EQ (scale->tresholdOutput(), 0.0f);

    // The two readings agree here only by the choice of numbers. The position is (0.5 - 0.25) /
    // 0.5 = 0.5, while the active reading is on the input's own scale, 0.25 + 0.5 * 0.5 = 0.5.
    pass (*scale, 0.5f);
    EXPECT_FLOAT_EQ (scale->tresholdOutput(), 0.5f);
    EXPECT_FLOAT_EQ (scale->activeTresholdOutput(), 0.5f);

    // Above the window they part: the position stops at 1, the active reading at the upper edge,
    // 0.75.
    pass (*scale, 1.0f);
    EXPECT_EQ (scale->tresholdOutput(), 1.0f);
    EXPECT_EQ (scale->activeTresholdOutput(), 0.75f);
}

TEST (MinMaxValue, SmoothingUsesRiseAndFallRates)
{
    auto scale = makeScale();
    scale->setSmoothingActive (true);
    scale->setSmoothRise (0.5f);
    scale->setSmoothFall (0.9f);
    // The passes that the setters run still see input 0, so smoothing starts from 0 in the checks
    // below.
    drainRenderQueue();

    const auto smoothed = [&] (float input) {
        return onRenderQueue ([&] {
            scale->setInputValue (input);
            scale->renderValue();
            return scale->smoothedInput();
        });
    };

    // A rate is the share of the remaining distance that is left after a pass. At 0.5 each pass
    // halves the gap to 1, giving 0.5, 0.75 and 0.875.
    EXPECT_EQ (smoothed (1.0f), 0.5f);
    EXPECT_EQ (smoothed (1.0f), 0.75f);
    EXPECT_EQ (smoothed (1.0f), 0.875f);

    // Settle on 1 with the rise rate at 0, then fall.
    scale->setSmoothRise (0.0f);
    drainRenderQueue();
    // A rate of 0 leaves no gap, so a single pass lands exactly on 1.
    EXPECT_EQ (smoothed (1.0f), 1.0f);
    // Falling at 0.9 keeps nine tenths of the way from 1 to 0. Had the rise rate of 0 been used,
    // this would read 0.
    EXPECT_EQ (smoothed (0.0f), 0.9f);
}

TEST (MinMaxValue, FreshValueDoesNotSmoothUntilARateIsSet)
{
    auto scale = makeScale();
    scale->setSmoothingActive (true);
    // The getter reports 0.5, yet the pass below reaches its input at once. The render side takes
    // up a rate only when a setter or decoding brings it there.
    EXPECT_EQ (scale->smoothRise(), 0.5f);

    EXPECT_EQ (pass (*scale, 0.5f), 0.49999994f);
    EXPECT_EQ (onRenderQueue ([&] { return scale->smoothedInput(); }), 0.5f);
}

TEST (MinMaxValue, SmoothingRecoversFromANonFiniteInput)
{
    auto scale = makeScale();
    scale->setSmoothingActive (true);
    scale->setSmoothRise (0.5f);
    scale->setSmoothFall (0.5f);
    drainRenderQueue();

    // Mixing NaN into the held value would make each later mix NaN as well. The next finite input
    // therefore has to find a clean start, not the remains of this pass.
    pass (*scale, nan);
    EXPECT_EQ (pass (*scale, 0.0f), 0.0f);
    EXPECT_EQ (onRenderQueue ([&] { return scale->smoothedInput(); }), 0.0f);
}

//==============================================================================
// Settings reach the render side through the render queue.

TEST (MinMaxValue, SetterCopiesToTheRenderSideAndRunsAPass)
{
    auto scale = makeScale();
    // Leaves input 1 held on the render side, so the setters below have something to shape without
    // a new input.
    pass (*scale, 1.0f);

    scale->setMaxValue (0.5f);
    // The main side shows the new maximum at once, before the queue is drained.
    EXPECT_EQ (scale->maxValue(), 0.5f);
    drainRenderQueue();
    // The setter's own pass already shaped the held input with the new maximum.
    EXPECT_EQ (onRenderQueue ([&] { return scale->outputValue(); }), 0.49999994f);

    scale->setInvertValue (true);
    drainRenderQueue();
    // The held 1 inverts to 0, and the lower end of the range is 0 whatever the maximum.
    EXPECT_EQ (onRenderQueue ([&] { return scale->outputValue(); }), 0.0f);
}

TEST (MinMaxValue, NonFiniteSettingsAreRefused)
{
    // The minimum and offset differ from their defaults, so a refused value that reset a setting
    // would be told apart from one that left it alone.
    auto scale = makeScale ({ .minValue = 0.2f, .offset = 0.1f });
    const float bad[] = { nan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (const float value : bad)
    {
        scale->setMinValue (value);
        scale->setMaxValue (value);
        scale->setTresholdMin (value);
        scale->setTresholdMax (value);
        scale->setOffset (value);
        scale->setSmoothRise (value);
        scale->setSmoothFall (value);
    }
    drainRenderQueue();

    EXPECT_EQ (scale->minValue(), 0.2f);
    EXPECT_EQ (scale->maxValue(), 1.0f);
    EXPECT_EQ (scale->tresholdMin(), 0.0f);
    EXPECT_EQ (scale->tresholdMax(), 1.0f);
    EXPECT_EQ (scale->offset(), 0.1f);
    EXPECT_EQ (scale->smoothRise(), 0.5f);
    // 0.2 + 0.1: the render side has kept its settings too, not just the getters.
    EXPECT_FLOAT_EQ (pass (*scale, 0.0f), 0.3f);
    // JSON has no number for NaN or infinity, so a setting that let one in could not be stored.
    EXPECT_TRUE (std::isfinite (toJson (*scale)["min_value"].get<double>()));
}

TEST (MinMaxValue, ObserversHearOfAChangedOutputOnceAHopLater)
{
    waitOutEarlierTimers();
    auto scale = makeScale();
    int announcements = 0;
    // The subscription lasts as long as this object, so it has to be held for the whole case.
    const auto subscription = scale->subscribe ([&] { ++announcements; });

    pass (*scale, 0.5f);
    // The new output can be read before the main queue has run; only the announcement waits for
    // the hop.
    EXPECT_EQ (scale->readOutputValue(), 0.49999994f);
    EXPECT_EQ (announcements, 0);
    settle();
    EXPECT_EQ (announcements, 1);

    // An unchanged output posts nothing.
    pass (*scale, 0.5f);
    // Draining first makes sure that a late post from the render side would already be waiting
    // when the main queue is counted.
    drainRenderQueue();
    EXPECT_EQ (MainQueue::shared().pump(), 0);
    EXPECT_EQ (announcements, 1);
}

TEST (MinMaxValue, OutputsOfManyFramesWhileAHopIsOnItsWayFollowInOneMore)
{
    // No wait for older timers is needed, because this counts calls of its own observer and not
    // blocks on the main queue.
    auto scale = makeScale();
    int announcements = 0;
    const auto subscription = scale->subscribe ([&] { ++announcements; });

    // The main thread stays away for several frames: the first frame's hop is on its way, and one
    // more carries all that changed meanwhile.
    for (const float input : { 0.1f, 0.2f, 0.3f, 0.4f })
        pass (*scale, input);
    settle();
    // Four changed outputs, two announcements: one from the hop posted for 0.1 and one for
    // everything after it. A hop per frame would give four.
    EXPECT_EQ (announcements, 2);
    EXPECT_FLOAT_EQ (scale->readOutputValue(), 0.4f);
}

TEST (MinMaxValue, UnobservedOutputPostsNothing)
{
    waitOutEarlierTimers();
    auto scale = makeScale();
    {
        // The observer leaves at the end of this scope, so the value has had one and now has none.
        // That differs from never having been observed.
        const auto subscription = scale->subscribe ([] {});
    }
    settle();
    pass (*scale, 0.7f);
    drainRenderQueue();
    EXPECT_EQ (MainQueue::shared().pump(), 0);
    // Reading the output does not depend on the hop that was left out.
    EXPECT_FLOAT_EQ (scale->readOutputValue(), 0.7f);
}

TEST (MinMaxValue, BlocksForAReleasedValueDoNothing)
{
    auto scale = makeScale();
    // Watches the object without keeping it alive.
    std::weak_ptr<MinMaxValue> watch = scale;
    scale->setMaxValue (0.3f);
    scale->setInvertValue (true);
    pass (*scale, 0.7f); // posts a main-side copy of the new output
    scale.reset();

    settle();
    // A queued block that held on to the value, or a cycle through one, would keep this from
    // expiring.
    EXPECT_TRUE (watch.expired());
}

//==============================================================================
// JSON.

TEST (MinMaxValue, EncodesTheTenKeysInOrder)
{
    auto scale = makeScale ({ .minValue = 0.2f, .maxValue = 0.8f, .offset = 0.25f, .invert = true });
    scale->setSmoothingActive (true);
    scale->setSmoothFall (0.75f);

    const auto json = toJson (*scale);
    const Json expected = {
        { "min_value", 0.2 },     { "max_value", 0.8 },  { "treshold_min", 0.0 }, { "treshold_max", 1.0 },
        { "invert_value", true }, { "smoothing_active", true }, { "smooth_rise", 0.5 }, { "smooth_fall", 0.75 },
        { "offset", 0.25 },       { "id", scale->id().toString() },
    };
    // Comparing the text makes key order and number spelling count. The float 0.2f has to appear
    // as 0.2, not as the longer digits it has when widened to a double.
    EXPECT_EQ (json.dump(), expected.dump());
}

TEST (MinMaxValue, DecodingFillsDefaultsAndRenderCopies)
{
    // Offset, inversion, both rates and the id are left out, so their starting values and a new id
    // are expected.
    const auto scale = decodeJsonText<std::shared_ptr<MinMaxValue>> (
        R"({"min_value": 0.2, "max_value": 0.8, "treshold_min": 0, "treshold_max": 1, "smoothing_active": true})");

    EXPECT_EQ (scale->offset(), 0.0f);
    EXPECT_FALSE (scale->invertValue());
    EXPECT_TRUE (scale->smoothingActive());
    EXPECT_EQ (scale->smoothRise(), 0.5f);
    EXPECT_EQ (scale->smoothFall(), 0.5f);
    EXPECT_FALSE (scale->id().isNil());

    // The decoded rates are on the render side at once: one pass from 0 towards 1 goes half way.
    EXPECT_EQ (onRenderQueue ([&] {
        // No drain comes before this, so a rate that decoding had merely queued could be missed. A
        // value built directly behaves differently and jumps to its input until a rate is set.
        scale->setInputValue (1.0f);
        scale->renderValue();
        return scale->smoothedInput();
    }), 0.5f);
}

TEST (MinMaxValue, DecodingRunsAPassAndKeepsTheStoredId)
{
    const auto original = makeScale ({ .minValue = 0.4f, .invert = true });
    const auto decoded = fromJson<std::shared_ptr<MinMaxValue>> (toJson (*original));

    EXPECT_EQ (decoded->id(), original->id());
    // Input 0, inverted, from a minimum of 0.4: the decoded value shows its output before any frame.
    EXPECT_TRUE (decoded->hasRendered());
    // 0.4 plus a little under 0.6 rounds to exactly 1 in float, and a sum of exactly 1 is not
    // wrapped to 0.
    EXPECT_EQ (decoded->outputValue(), 1.0f);
    EXPECT_EQ (decoded->readOutputValue(), decoded->outputValue());
    // Compares all the stored settings and the id in one go.
    EXPECT_EQ (toJson (*decoded), toJson (*original));
}

TEST (MinMaxValue, DecodingFailuresAreWrappedWithTheirConsoleLine)
{
    // A missing required key, an optional key of the wrong type, and an id that cannot be read.
    // Being optional lets offset and id be absent, not malformed, and all three end in the same
    // outer error.
    const char* rows[] = {
        R"({"min_value": 0, "max_value": 1, "treshold_min": 0})",
        R"({"min_value": 0, "max_value": 1, "treshold_min": 0, "treshold_max": 1, "offset": "x"})",
        R"({"min_value": 0, "max_value": 1, "treshold_min": 0, "treshold_max": 1, "id": "nope"})",
    };

    for (const auto* text : rows)
    {
        SCOPED_TRACE (text);
        testing::internal::CaptureStderr();
        try
        {
            decodeJsonText<std::shared_ptr<MinMaxValue>> (text);
            ADD_FAILURE() << "decoded a broken range";
        }
        catch (const DecodingError& error)
        {
            // Ends the capture before any check, since the ASSERT below leaves the test when it
            // fails and would otherwise leave stderr captured for later cases.
            const auto console = testing::internal::GetCapturedStderr();
            EXPECT_EQ (error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ (error.description(), "Wrong type for MINMAX");
            // Has to be an ASSERT, because the next line follows this pointer.
            ASSERT_NE (error.underlying(), nullptr);
            EXPECT_EQ (console, "MINMAX Decode Error " + error.underlying()->describe() + "\n");
        }
    }
}

TEST (MinMaxValue, ANonObjectFailsWithItsOwnError)
{
    testing::internal::CaptureStderr();
    try
    {
        decodeJsonText<std::shared_ptr<MinMaxValue>> ("[1, 2]");
        FAIL() << "decoded an array";
    }
    catch (const DecodingError& error)
    {
        // The wrapping and its console line belong to failures inside the object. Input that is no
        // object at all is turned away earlier, with a plain error that has no cause beneath it.
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        EXPECT_NE (error.description(), "Wrong type for MINMAX");
        EXPECT_EQ (error.underlying(), nullptr);
    }
}

} // namespace qv::test
