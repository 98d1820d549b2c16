/*
 * Checks the HSV and RGB conversions from tables, then a ColorValue built on three component
 * values. Components are set on the test's thread, a render pass turns them into cached colours on
 * the render queue, and observers hear of the result once settle() has run the queued work. Counts
 * of notifications are therefore read after settle(), while cached colours can be read straight
 * from the pass. The coding tests check which components survive incomplete or broken JSON.
 */
#include "values/ColorValue.h"

#include "values/FloatValue.h"

#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::test {

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A NaN or infinite channel fails against a finite expectation, so this also checks that bad input
// was turned into a usable colour.
void expectRGB (RGB actual, RGB expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR (actual.r, expected.r, tolerance);
    EXPECT_NEAR (actual.g, expected.g, tolerance);
    EXPECT_NEAR (actual.b, expected.b, tolerance);
}

// Goes through the control input, which an unmapped component applies at once, so no settle() is
// needed before a render pass.
void setHSV (ColorValue& colour, HSV hsv)
{
    colour.h().setValueFromControl (hsv.h);
    colour.s().setValueFromControl (hsv.s);
    colour.v().setValueFromControl (hsv.v);
}

// The cache is read in the same block as the render, so the result belongs to this pass and is not
// read while the queue may be writing it.
RGB renderPass (ColorValue& colour)
{
    return onRenderQueue ([&] {
        colour.render (nullptr, nullptr);
        return colour.cachedRGB();
    });
}

class ColorValueTest : public testing::Test
{
protected:
    // Runs what a test left queued, so it cannot spill over into the next test through the shared
    // queues.
    void TearDown() override { settle(); }
};

} // namespace

//==============================================================================
// Conversions.

TEST (ColorConversion, HsvToRgbBySector)
{
    // Hue times 6 picks the sector, and the fraction blends inside it. Hue 1.25 wraps to 0.25,
    // which is 1.5: halfway through sector 1, where red has fallen to 0.5 and green is full. Hue
    // 0.9999 gives 5.9994, leaving blue at 1 - 0.9994 = 0.0006. A NaN saturation acts as 0 and
    // gives white; an infinite value acts as 0 and gives black.
    const struct
    {
        HSV hsv;
        RGB rgb;
    } rows[] = {
        { { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f } },
        { { 1.0f / 6.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 0.0f } },
        { { 2.0f / 6.0f, 1.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } },
        { { 0.5f, 1.0f, 1.0f }, { 0.0f, 1.0f, 1.0f } },
        { { 4.0f / 6.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } },
        { { 5.0f / 6.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 1.0f } },
        { { 0.5f, 0.5f, 0.5f }, { 0.25f, 0.5f, 0.5f } },
        // Grey whatever the hue.
        { { 0.3f, 0.0f, 0.7f }, { 0.7f, 0.7f, 0.7f } },
        // Hue 1 is hue 0; just below 1 is close to red from the last sector.
        { { 1.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f } },
        { { 0.9999f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0006f } },
        // Out of range or non-finite hues wrap or read as 0, and never stop the program.
        { { 1.25f, 1.0f, 1.0f }, { 0.5f, 1.0f, 0.0f } },
        { { -0.5f, 1.0f, 1.0f }, { 0.0f, 1.0f, 1.0f } },
        { { nan, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f } },
        { { inf, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f } },
        { { 0.5f, nan, 1.0f }, { 1.0f, 1.0f, 1.0f } },
        { { 0.5f, 1.0f, inf }, { 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& row : rows)
    {
        // Names the row in a failure, which would otherwise point at the shared helper alone.
        SCOPED_TRACE (testing::Message() << row.hsv.h << ", " << row.hsv.s << ", " << row.hsv.v);
        expectRGB (hsvToRGB (row.hsv), row.rgb, 1e-3f);
    }
}

TEST (ColorConversion, RgbToHsvTakesTheFirstMaximum)
{
    // In { 1, 0, 0.5 } red is largest, so the hue is (0 - 0.5) / 6 = -1/12, which wraps to 11/12.
    // In { 0.2, 0.4, 0.8 } blue is largest with a spread of 0.6: (4 - 0.2 / 0.6) / 6 = 0.6111, and
    // the saturation is 0.6 / 0.8 = 0.75. Black and greys have no spread and must give hue and
    // saturation 0 without dividing by it. A NaN red is passed over, leaving pure green.
    const struct
    {
        RGB rgb;
        HSV hsv;
    } rows[] = {
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },
        { { 0.4f, 0.4f, 0.4f }, { 0.0f, 0.0f, 0.4f } },
        { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 1.0f } },
        // Red before green on a tie.
        { { 1.0f, 1.0f, 0.0f }, { 1.0f / 6.0f, 1.0f, 1.0f } },
        { { 0.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 1.0f } },
        { { 1.0f, 0.0f, 0.5f }, { 11.0f / 12.0f, 1.0f, 1.0f } },
        { { 0.2f, 0.4f, 0.8f }, { 0.6111111f, 0.75f, 0.8f } },
        { { nan, 1.0f, 0.0f }, { 2.0f / 6.0f, 1.0f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.rgb.r << ", " << row.rgb.g << ", " << row.rgb.b);
        const auto hsv = rgbToHSV (row.rgb);
        EXPECT_NEAR (hsv.h, row.hsv.h, 1e-6f);
        EXPECT_NEAR (hsv.s, row.hsv.s, 1e-6f);
        EXPECT_NEAR (hsv.v, row.hsv.v, 1e-6f);
        // Hue is half open: a negative hue wraps to below 1, and red is reported as 0, not 1.
        EXPECT_GE (hsv.h, 0.0f);
        EXPECT_LT (hsv.h, 1.0f);
    }
}

TEST (ColorConversion, RoundTripKeepsTheColour)
{
    // Red, green and blue are each the largest channel once, so each way of computing the hue is
    // taken.
    for (const RGB rgb : { RGB { 0.9f, 0.1f, 0.3f }, RGB { 0.2f, 0.6f, 0.1f }, RGB { 0.05f, 0.3f, 0.95f } })
        expectRGB (hsvToRGB (rgbToHSV (rgb)), rgb, 1e-5f);
}

//==============================================================================
// The value.

TEST_F (ColorValueTest, MadeFromRgbMovesToItsHsvOnTheMainThreadsNextTurn)
{
    const auto colour = ColorValue::make (1.0f, 0.0f, 0.0f);
    // Until the main queue runs, the components hold their default 0.5 and the cache is still
    // empty. Code that reads a colour right after make() sees these values, not the red it asked
    // for.
    EXPECT_EQ (colour->h().inputValue(), 0.5f);
    EXPECT_EQ (colour->s().inputValue(), 0.5f);
    EXPECT_EQ (colour->v().inputValue(), 0.5f);
    EXPECT_EQ (colour->cachedRGB(), RGB {});

    MainQueue::shared().pump();
    EXPECT_EQ (colour->h().inputValue(), 0.0f);
    EXPECT_EQ (colour->s().inputValue(), 1.0f);
    EXPECT_EQ (colour->v().inputValue(), 1.0f);
}

TEST_F (ColorValueTest, ShaderColourLagsTheRenderedValuesByOnePass)
{
    const auto colour = std::make_shared<ColorValue>();
    setHSV (*colour, { 0.0f, 1.0f, 1.0f });

    // The first pass builds the caches from the values of the pass before: the initial 0.5s
    // moved by the sets, which an unmapped value applies at once.
    expectRGB (renderPass (*colour), { 1.0f, 0.0f, 0.0f });

    // A set made between two passes shows in the very next one, as the components are unmapped:
    // hue 2/6 turns the red to green.
    setHSV (*colour, { 2.0f / 6.0f, 1.0f, 1.0f });
    expectRGB (renderPass (*colour), { 0.0f, 1.0f, 0.0f });
    EXPECT_EQ (colour->cachedValues(), (HSV { 2.0f / 6.0f, 1.0f, 1.0f }));
}

TEST_F (ColorValueTest, PublishesTheViewColourOnlyWhenAValueChanged)
{
    const auto colour = std::make_shared<ColorValue>();
    int shown = 0;
    int announced = 0;
    const auto shownWatch = colour->color().subscribe ([&] (const RGB&) { ++shown; });
    const auto objectWatch = colour->subscribe ([&] { ++announced; });

    // Saturation 0 makes the colour grey whatever the hue, so the published RGB can be compared
    // exactly. The three sets lead to one publication, as it is the pass that publishes, not the
    // setter.
    setHSV (*colour, { 0.5f, 0.0f, 0.25f });
    renderPass (*colour);
    settle();
    EXPECT_EQ (shown, 1);
    // Unmapped: whole-object observers hear of it too.
    EXPECT_EQ (announced, 1);
    EXPECT_EQ (colour->color().get(), (RGB { 0.25f, 0.25f, 0.25f }));

    // With no set in between, both passes find the same values and queue nothing more.
    renderPass (*colour);
    renderPass (*colour);
    settle();
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (announced, 1);
}

TEST_F (ColorValueTest, MappedColourPublishesWithoutTheExtraAnnouncement)
{
    const auto colour = std::make_shared<ColorValue>();
    // One mapped component is enough for the whole colour to count as mapped, which silences the
    // whole-object announcement counted below.
    colour->h().setMap (ParameterSourceData (ParameterSource::audioUnit, 0));
    EXPECT_TRUE (colour->isMapped());

    int announced = 0;
    const auto objectWatch = colour->subscribe ([&] { ++announced; });
    setHSV (*colour, { 0.5f, 0.3f, 0.3f });
    renderPass (*colour);
    renderPass (*colour);
    settle();
    EXPECT_EQ (announced, 0);
}

TEST_F (ColorValueTest, PublicationForAReleasedColourDoesNothing)
{
    auto colour = std::make_shared<ColorValue>();
    setHSV (*colour, { 0.1f, 0.2f, 0.3f });
    renderPass (*colour);
    std::weak_ptr<ColorValue> watch = colour;
    // Dropped after the pass has queued its publication but before settle() delivers it. The
    // queued work must cope with the missing colour and must not keep it alive.
    colour.reset();
    settle();
    EXPECT_TRUE (watch.expired());
}

TEST_F (ColorValueTest, EqualColoursAreThoseWithEqualComponentHashes)
{
    const auto colour = std::make_shared<ColorValue>();
    // The copy is a separate object, so equality rests on the components and not on identity;
    // changing one of them is enough to end it.
    const auto copy = fromJson<std::shared_ptr<ColorValue>> (toJson (*colour));
    EXPECT_EQ (*colour, *copy);
    colour->s().setValueFromControl (0.9f);
    EXPECT_FALSE (*colour == *copy);
}

//==============================================================================
// Coding.

TEST_F (ColorValueTest, EncodesItsThreeComponentsOnly)
{
    const auto json = toJson (ColorValue());
    // Stops the test on a wrong size, because the iterator below would otherwise step past the
    // end.
    ASSERT_EQ (json.size(), 3u);
    auto key = json.begin();
    EXPECT_EQ ((key++).key(), "h");
    EXPECT_EQ ((key++).key(), "s");
    EXPECT_EQ ((key++).key(), "v");
}

TEST_F (ColorValueTest, BrokenComponentEndsDecodingQuietlyKeepingWhatWasRead)
{
    auto source = std::make_shared<ColorValue>();
    source->h().setValueFromControl (0.2f);
    Json json = toJson (*source);
    // The hue of 0.2 is good and is kept, while the broken saturation leaves its default 0.5 in
    // place. The error is reported once on stderr and does not reach the caller as an exception.
    json["s"] = "not a float value";

    testing::internal::CaptureStderr();
    const auto decoded = fromJson<std::shared_ptr<ColorValue>> (json);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Error decoding\n");
    EXPECT_EQ (decoded->h().inputValue(), 0.2f);
    EXPECT_EQ (decoded->s().inputValue(), 0.5f);
    EXPECT_EQ (decoded->v().inputValue(), 0.5f);
    // Decoding fills the components only; the cached colour waits for a render pass.
    EXPECT_EQ (decoded->cachedRGB(), RGB {});
}

TEST_F (ColorValueTest, MissingComponentsKeepTheirDefaultsAndANonObjectFails)
{
    testing::internal::CaptureStderr();
    const auto empty = decodeJsonText<std::shared_ptr<ColorValue>> ("{}");
    // Ends the capture and drops the text, which this test does not check. Without this call the
    // capture would stay open, and GoogleTest allows one at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ (empty->h().inputValue(), 0.5f);

    // A missing key is tolerated, but a root of the wrong type throws to the caller.
    EXPECT_THROW (decodeJsonText<std::shared_ptr<ColorValue>> ("[1, 2, 3]"), DecodingError);
}

} // namespace qv::test
