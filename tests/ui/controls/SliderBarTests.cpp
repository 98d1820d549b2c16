/*
 * Tests slider bars from the painted bar up to controls bound to a value. The StaticSliderView
 * tests vary a Look and check colours, sizes and the redraw count. The FloatSliderView tests send
 * mouse events to the control and follow them into a Published value and the action callback, then
 * go the other way, from a changed value to the bar. The last test does this for a parameter's
 * rendered value. Changes reach the bar within the call that makes them, so no message loop is run
 * here.
 */
#include "ui/controls/FloatSliderView.h"
#include "ui/controls/FloatValueSliderRenderView.h"
#include "ui/controls/StaticSliderView.h"
#include "ui/controls/Theme.h"
#include "values/FloatValue.h"

#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// The variable exists so that this call runs during static initialisation, before the tests start.
// GoogleTest takes ownership of the environment, so it must not be deleted here.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// The height follows from the look, 24 when small and 32 otherwise, so row 16 is the middle of a
// regular bar. At the default width, a value of 0.5 reaches about column 100.
juce::Image paintBar (const StaticSliderView::Look& look, int width = 200)
{
    StaticSliderView bar (look);
    bar.setSize (width, StaticSliderView::heightFor (look.small));
    return testing::paintComponent (bar);
}

// Whether any pixel of the columns, between the rows, is bright (label ink on the black bar).
bool hasInk (const juce::Image& image, int fromX, int toX)
{
    // The end column is exclusive. The top and bottom four rows are skipped so that the outline
    // does not count as ink.
    for (int x = fromX; x < toX; ++x)
        for (int y = 4; y < image.getHeight() - 4; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                return true;
    return false;
}

TEST (StaticSliderView, OutlineTakesTheColourOfItsLookAndState)
{
    struct Case
    {
        const char* what;
        std::optional<TrackColor> colour;
        bool active;
        juce::Colour expected;
    };
    // Without a track colour the active outline is the accent and the inactive one a half
    // transparent grey. With one, the inactive outline is a darkened track colour, not grey.
    const Case cases[] = {
        { "plain active", std::nullopt, true, Theme::accent() },
        { "plain inactive", std::nullopt, false, Theme::system (SystemColour::gray).withAlpha (0.5f) },
        { "red track active", TrackColor::red, true, Theme::globalAccent() },
        { "red track inactive", TrackColor::red, false, Theme::darker (Theme::globalAccent(), 0.6f) },
        { "blue track inactive", TrackColor::blue, false, Theme::darker (Theme::system (SystemColour::blue), 0.6f) },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const StaticSliderView::Look look { 0.0f, "", each.active, false, false, each.colour };
        EXPECT_EQ (StaticSliderView::barColour (look), each.expected);
        // The outline is stroked over the bar's black fill.
        const auto outline = paintBar (look).getPixelAt (100, 0);
        // The expected colour can be translucent, as the half transparent grey is, so it is laid
        // over black before it is compared with the opaque pixel.
        EXPECT_TRUE (testing::coloursNear (outline, juce::Colours::black.overlaidWith (each.expected), 4))
            << outline.toDisplayString (true) << " vs " << each.expected.toDisplayString (true);
    }
    // The darkened red is a darker shade of the same hue, not grey.
    const auto darkRed = Theme::darker (Theme::globalAccent(), 0.6f);
    EXPECT_LT (darkRed.getBrightness(), Theme::globalAccent().getBrightness() * 0.5f);
    EXPECT_GT (darkRed.getSaturation(), 0.5f);
}

TEST (StaticSliderView, SmallBarIsLowerWithAWiderFillInset)
{
    const StaticSliderView::Look small { 1.0f, "", true, false, true, std::nullopt };
    // Copying the look and changing one flag makes size the only difference between the two bars.
    auto regular = small;
    regular.small = false;

    const auto smallImage = paintBar (small);
    const auto regularImage = paintBar (regular);
    EXPECT_EQ (smallImage.getHeight(), 24);
    EXPECT_EQ (regularImage.getHeight(), 32);

    // Row 2 lies below the outline: black gap when small (fill inset 3), fill when regular (inset 1).
    EXPECT_TRUE (testing::coloursNear (smallImage.getPixelAt (150, 2), juce::Colours::black, 4));
    EXPECT_GT (regularImage.getPixelAt (150, 2).getRed(), 60);
    EXPECT_GT (smallImage.getPixelAt (150, 3).getRed(), 60);
    // The fill runs from faint at the leading edge to the full colour at the trailing edge.
    EXPECT_LT (regularImage.getPixelAt (5, 16).getRed(), regularImage.getPixelAt (195, 16).getRed());
    // Column 197 lies just before the end of the gradient, so the colour may still be a little off
    // the full accent.
    EXPECT_TRUE (testing::coloursNear (regularImage.getPixelAt (197, 16), Theme::accent(), 12));
}

TEST (StaticSliderView, FillCoversItsValueShareOfTheWidth)
{
    const auto image = paintBar ({ 0.5f, "", true, false, false, std::nullopt });
    // Half of 200 ends the fill near column 100. Sampling 5 columns to either side leaves room for
    // the inset and for rounding.
    EXPECT_GT (image.getPixelAt (95, 16).getRed(), 40);
    EXPECT_TRUE (testing::coloursNear (image.getPixelAt (105, 16), juce::Colours::black, 4));
}

TEST (StaticSliderView, WideLabelMarginOnlyForRegularBars)
{
    struct Case
    {
        bool textPadding;
        bool small;
        juce::Rectangle<float> expected;
    };
    // The margin is taken from both sides: 200 - 2 * 8 = 184 with text padding and 200 - 2 * 2 =
    // 196 without. A small bar ignores the padding flag, and its 24 high label area is centred in
    // the 32 given, hence y = (32 - 24) / 2 = 4.
    const Case cases[] = {
        { true, false, { 8.0f, 0.0f, 184.0f, 32.0f } },
        { false, false, { 2.0f, 0.0f, 196.0f, 32.0f } },
        { true, true, { 2.0f, 4.0f, 196.0f, 24.0f } },
    };
    for (const auto& each : cases)
    {
        const StaticSliderView::Look look { 0.0f, "Label", false, each.textPadding, each.small, std::nullopt };
        EXPECT_EQ (StaticSliderView::labelBounds ({ 0.0f, 0.0f, 200.0f, 32.0f }, look), each.expected);
    }
    // The label is upper-cased ink inside its area, clear of the margins.
    const auto image = paintBar ({ 0.0f, "abc", false, true, false, std::nullopt });
    EXPECT_TRUE (hasInk (image, 80, 120));
    EXPECT_FALSE (hasInk (image, 2, 8));
}

TEST (StaticSliderView, SizeAndPaddingAloneDoNotRedraw)
{
    StaticSliderView bar ({ 0.3f, "Speed", true, false, false, std::nullopt });
    auto look = bar.look();
    look.small = true;
    look.textPadding = true;
    // The return value tells whether a redraw was needed, not whether the look was taken: the new
    // size is stored all the same.
    EXPECT_FALSE (bar.setLook (look));
    EXPECT_TRUE (bar.look().small);
    look.text = "Rate";
    EXPECT_TRUE (bar.setLook (look));
    look.overrideColor = TrackColor::pink;
    EXPECT_TRUE (bar.setLook (look));
    // Only the new text and the new colour count.
    EXPECT_EQ (bar.redrawCount(), 2);
}

//==============================================================================

struct DragCase
{
    const char* what;
    float start;
    std::vector<float> steps; // screen movement: negative is up
    float expected;
};

TEST (FloatSliderView, DragAddsMovementOverThreeHundredAndClamps)
{
    // Each step lowers the value by its movement / 300 and is clamped on its own. In the third
    // case 0.9 + 0.2 stops at 1, so 30 down gives 0.9 at once; clamping only the total would give
    // 0.9 + 0.1 = 1.
    const DragCase cases[] = {
        { "300 up sweeps the range", 0.0f, { -100.0f, -100.0f, -100.0f }, 1.0f },
        { "down lowers", 0.5f, { 30.0f }, 0.4f },
        { "past the top, then back at once", 0.9f, { -60.0f, 30.0f }, 0.9f },
        { "past the bottom", 0.1f, { 90.0f }, 0.0f },
        { "the press alone", 0.4f, {}, 0.4f },
    };
    testing::ControlSurroundings around;
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        Published<float> value { each.start };
        // The slider is bound to the value, so the value is declared first and destroyed last.
        FloatSliderView slider ("Level", bindPublished (value), false, around.environment());
        testing::verticalDrag (slider, { 20.0f, 10.0f }, each.steps);
        EXPECT_NEAR (value.get(), each.expected, 1e-5f);
        EXPECT_FALSE (slider.startDragValue().has_value());
    }
}

TEST (FloatSliderView, ReportsStartEachChangeAndEnd)
{
    testing::ControlSurroundings around;
    Published<float> value { 0.5f };
    std::vector<FloatSliderView::Action> actions;
    FloatSliderView slider ("Level", bindPublished (value), true, around.environment(), true,
                            [&] (FloatSliderView::Action action) { actions.push_back (action); });
    EXPECT_EQ (slider.getHeight(), 24);

    slider.mouseDown (testing::mouseEventAt (slider, { 5.0f, 5.0f }));
    // The press records the start value and hides the pointer but leaves the value alone.
    EXPECT_EQ (slider.startDragValue(), 0.5f);
    EXPECT_FLOAT_EQ (value.get(), 0.5f);
    EXPECT_TRUE (around.hider->hidden);
    slider.mouseDrag (testing::mouseEventAt (slider, { 5.0f, 2.0f }));
    slider.mouseDrag (testing::mouseEventAt (slider, { 5.0f, 1.0f }));
    slider.mouseUp (testing::mouseEventAt (slider, { 5.0f, 1.0f }));
    EXPECT_EQ (actions, (std::vector { FloatSliderView::Action::started, FloatSliderView::Action::changed,
                                       FloatSliderView::Action::changed, FloatSliderView::Action::ended }));
    // The pointer went from y = 5 to y = 1 in two moves, 3 and then 1, which add up to 4 / 300.
    EXPECT_NEAR (value.get(), 0.5f + 4.0f / 300.0f, 1e-6f);
    EXPECT_FALSE (around.hider->hidden);

    actions.clear();
    testing::click (slider);
    // A click without movement reports no change between start and end.
    EXPECT_EQ (actions, (std::vector { FloatSliderView::Action::started, FloatSliderView::Action::ended }));
}

TEST (FloatSliderView, ShowsTheBoundValueHoweverItChanges)
{
    testing::ControlSurroundings around;
    Published<float> value { 0.0f };
    FloatSliderView slider ("Level", bindPublished (value), false, around.environment(), false);
    slider.setSize (200, 32);
    // Column 150 is beyond the fill at value 0 and inside it at value 1, so this one pixel shows
    // whether the bar followed.
    EXPECT_TRUE (testing::coloursNear (testing::paintComponent (slider).getPixelAt (150, 16), juce::Colours::black, 4));
    value.set (1.0f);
    EXPECT_FLOAT_EQ (slider.look().value, 1.0f);
    EXPECT_FALSE (slider.look().active);
    EXPECT_GT (testing::paintComponent (slider).getPixelAt (150, 16).getRed(), 40);
}

//==============================================================================

TEST (FloatValueSliderRenderView, RedrawsOnlyWhenTheBarItShowsChanges)
{
    auto parameter = std::make_shared<FloatValue> (0.25f);
    FloatValueSliderRenderView view (parameter, "Mix", false, false, false, std::nullopt);
    EXPECT_FLOAT_EQ (view.bar().look().value, 0.25f);

    EXPECT_FALSE (view.setSmall (true));
    EXPECT_FALSE (view.setTextPadding (true));
    // Publishing the value the bar already shows must not cost a redraw.
    parameter->manValRender().value.set (0.25f);
    EXPECT_EQ (view.bar().redrawCount(), 0);

    parameter->manValRender().value.set (0.75f);
    EXPECT_EQ (view.bar().redrawCount(), 1);
    EXPECT_FLOAT_EQ (view.bar().look().value, 0.75f);
    EXPECT_TRUE (view.setActive (true));
    EXPECT_TRUE (view.setTrackColor (TrackColor::green));
    EXPECT_FALSE (view.setTrackColor (TrackColor::green));
    // One redraw each for the value, the active state and the first green; setting green again
    // adds none.
    EXPECT_EQ (view.bar().redrawCount(), 3);
}

} // namespace
} // namespace qv
