/*
 * Exercises the knob and slider controls, from the painted dial up to dragging and panel
 * selection. The dial tests paint a look and probe pixels around its centre, while the control
 * tests send synthetic mouse events and read back the value behind the control.
 * ControlSurroundings supplies the environment the controls are built with, including the app
 * state that holds the selection and a pointer hider that counts its calls. In the drags, 300
 * points of vertical movement change a value by 1, and upward movement is negative but raises it.
 */
#include "ui/controls/FloatKnobView.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/FloatRenderingView.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/controls/KnobStaticView.h"
#include "ui/controls/Theme.h"
#include "values/FloatValue.h"

#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

juce::Image paintKnob (const KnobStaticView::Look& look)
{
    KnobStaticView knob (look);
    return testing::paintComponent (knob);
}

// The pixel at a distance from the knob's centre (17, 17), in a direction of the screen in degrees
// clockwise from 3 o'clock.
juce::Colour pixelTowards (const juce::Image& image, float degrees, float distance)
{
    // Screen y grows downwards, so adding the sine turns angles clockwise: 135 degrees at distance
    // 6 gives 17 - 4.24 and 17 + 4.24, pixel (13, 21), to the lower left. The tests use distance 6
    // for the pointer and 12.5 for the ring.
    const auto angle = degrees * juce::MathConstants<float>::pi / 180.0f;
    return image.getPixelAt (juce::roundToInt (17.0f + distance * std::cos (angle)),
                             juce::roundToInt (17.0f + distance * std::sin (angle)));
}

// Alpha is checked as well, since a faint white has full colour channels and differs from solid
// white only in alpha.
bool isWhite (juce::Colour colour)
{
    return colour.getAlpha() > 200 && colour.getRed() > 200 && colour.getGreen() > 200 && colour.getBlue() > 200;
}

TEST (KnobStaticView, RingOpensAtTheBottomAndThePointerSweepsFromLowerLeftToLowerRight)
{
    // 135 degrees clockwise from 3 o'clock is the lower left; 135 + 270 the lower right.
    const auto atZero = paintKnob ({ 0.0f, 0.0f, 1.0f, std::nullopt, false, 135.0f });
    EXPECT_TRUE (isWhite (pixelTowards (atZero, 135.0f, 6.0f)));
    EXPECT_FALSE (isWhite (pixelTowards (atZero, 45.0f, 6.0f)));
    // Only the faint ring at the top.
    const auto ringTop = pixelTowards (atZero, 270.0f, 12.5f);
    EXPECT_GT (ringTop.getAlpha(), 0);
    EXPECT_LT (ringTop.getAlpha(), 60);

    const auto atOne = paintKnob ({ 1.0f, 0.0f, 1.0f, std::nullopt, false, 135.0f });
    EXPECT_TRUE (isWhite (pixelTowards (atOne, 45.0f, 6.0f)));
    EXPECT_FALSE (isWhite (pixelTowards (atOne, 135.0f, 6.0f)));
    // At 1 the arc runs 270 degrees on from 135, through 180, 270 and 0 to 45, so these three
    // directions all lie on it.
    for (const auto degrees : { 180.0f, 270.0f, 0.0f })
        EXPECT_TRUE (testing::coloursNear (pixelTowards (atOne, degrees, 12.5f), Theme::accent(), 30)) << degrees;
    // The bottom stays open.
    EXPECT_EQ (pixelTowards (atOne, 90.0f, 12.5f).getAlpha(), 0);

    // Half way the arc reaches the top but not the right.
    const auto atHalf = paintKnob ({ 0.5f, 0.0f, 1.0f, std::nullopt, false, 135.0f });
    // Half of 270 added to 135 is 270, straight up; the right, at 360, is still ahead, so only the
    // faint ring shows there.
    EXPECT_TRUE (isWhite (pixelTowards (atHalf, 270.0f, 6.0f)));
    EXPECT_LT (pixelTowards (atHalf, 0.0f, 12.5f).getAlpha(), 60);
}

TEST (KnobStaticView, ArcTakesTheColourOfItsSource)
{
    struct Case
    {
        std::optional<ParameterSource> source;
        juce::Colour expected;
    };
    const Case cases[] = {
        { std::nullopt, Theme::accent() },
        { ParameterSource::time, Theme::system (SystemColour::purple) },
        { ParameterSource::audioHigh, Theme::system (SystemColour::yellow) },
    };
    for (const auto& each : cases)
    {
        const auto image = paintKnob ({ 1.0f, 0.0f, 1.0f, each.source, false, 135.0f });
        EXPECT_TRUE (testing::coloursNear (pixelTowards (image, 270.0f, 12.5f), each.expected, 30));
    }
}

TEST (KnobStaticView, RedrawsOnlyWhenWhatItShowsChanges)
{
    KnobStaticView knob ({ 0.5f, 0.0f, 1.0f, std::nullopt, false, 135.0f });
    auto look = knob.look();
    // The offset takes no part in deciding on a redraw, whereas source, isTreshold and max do. The
    // same look is changed step by step, so each new field is tested on top of the earlier ones.
    look.rotationOffset = 0.0f;
    EXPECT_FALSE (knob.setLook (look));
    look.source = ParameterSource::lfo;
    EXPECT_TRUE (knob.setLook (look));
    look.isTreshold = true;
    EXPECT_TRUE (knob.setLook (look));
    look.max = 2.0f;
    EXPECT_TRUE (knob.setLook (look));
    EXPECT_FALSE (knob.setLook (look));
    // A value that is no number never equals, so it is always drawn afresh.
    look.value = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (knob.setLook (look));
    EXPECT_TRUE (knob.setLook (look));
}

//==============================================================================

TEST (FloatKnobView, DragAddsMovementOverThreeHundredAndClampsToTheUnitRange)
{
    struct Case
    {
        const char* what;
        float start;
        std::vector<float> steps;
        float expected;
    };
    // Steps are movements in points, negative upwards, and clamping applies after each one: 0.95 +
    // 60 / 300 stops at 1, then 15 down gives 0.95. Clamping only the total, 0.95 + 0.2 - 0.05 =
    // 1.1, would end at 1.
    const Case cases[] = {
        { "300 up", 0.0f, { -150.0f, -150.0f }, 1.0f },
        { "past the top and back", 0.95f, { -60.0f, 15.0f }, 0.95f },
        { "past the bottom", 0.2f, { 300.0f }, 0.0f },
        { "press alone", 0.3f, {}, 0.3f },
    };
    testing::ControlSurroundings around;
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        Published<float> value { each.start };
        FloatKnobView knob ("Gain", bindPublished (value), around.environment());
        EXPECT_EQ (knob.getWidth(), 48);
        testing::verticalDrag (knob, { 20.0f, 40.0f }, each.steps);
        EXPECT_NEAR (value.get(), each.expected, 1e-5f);
        EXPECT_FLOAT_EQ (knob.knobView().look().value, value.get());
    }
    // One set of surroundings serves all four cases, so the counts add up; reaching 4 with the
    // press that never moves shows that pressing alone hides the pointer.
    EXPECT_EQ (around.hider->hides, 4);
    EXPECT_EQ (around.hider->releases, 4);
}

//==============================================================================

class ParameterKnob : public ::testing::Test
{
protected:
    // Each knob made here works on the fixture's one parameter, so a test can build several
    // controls over the same value.
    std::unique_ptr<FloatParameterView> knob (std::optional<std::string> name = "Speed", bool groupMaster = false,
                                              float max = 1.0f)
    {
        return std::make_unique<FloatParameterView> (std::move (name), parameter, groupMaster, max, around.environment());
    }

    void select (std::shared_ptr<FloatValue> value)
    {
        around.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { std::move (value) }, "x", {}, 1000.0));
    }

    // Null while nothing is selected. The pointer does not own the selection, so the tests fetch
    // it again after each click rather than keep it.
    const SelectedParameter* selection() const { return around.appState->selectedParameter().get().get(); }

    testing::ControlSurroundings around;
    std::shared_ptr<FloatValue> parameter = std::make_shared<FloatValue> (0.5f);
};

TEST_F (ParameterKnob, DragClampsToItsMaximum)
{
    auto control = knob ("Speed", false, 2.0f);
    EXPECT_EQ (control->getWidth(), 52);
    // The maximum does not stretch the scale, 300 points still being 1: 0.5 + 1 + 1 is cut to 2.
    // The next drag climbs from 2, is held there and drops 30 / 300 to 1.9.
    testing::verticalDrag (*control, { 20.0f, 40.0f }, { -300.0f, -300.0f });
    EXPECT_NEAR (parameter->inputValue(), 2.0f, 1e-5f);
    testing::verticalDrag (*control, { 20.0f, 40.0f }, { -300.0f, 30.0f });
    EXPECT_NEAR (parameter->inputValue(), 1.9f, 1e-5f);
    testing::verticalDrag (*control, { 20.0f, 40.0f }, { 900.0f });
    EXPECT_EQ (parameter->inputValue(), 0.0f);
    EXPECT_EQ (around.hider->releases, 3);
    EXPECT_FALSE (around.hider->hidden);

    // A maximum below 0 leaves no range: every drag gives 0.
    auto noRange = knob ("Speed", false, -1.0f);
    testing::verticalDrag (*noRange, { 20.0f, 40.0f }, { -30.0f });
    EXPECT_EQ (parameter->inputValue(), 0.0f);
}

TEST_F (ParameterKnob, TapOpensThePanelAndClosesItWhenSelected)
{
    juce::Component window;
    window.setSize (1000, 400);
    auto control = knob();
    window.addAndMakeVisible (*control);
    control->setTopLeftPosition (980, 30);

    testing::click (*control);
    ASSERT_NE (selection(), nullptr);
    EXPECT_TRUE (control->isSelected());
    EXPECT_EQ (selection()->name(), "Speed");
    // The control sits at 980, yet the panel's x is pulled back to 648, 352 short of the window's
    // 1000; y stays at 30.
    EXPECT_EQ (selection()->pos(), (Point { 648.0, 30.0 }));
    // The selected cell is outlined in the accent colour.
    EXPECT_GT (testing::paintComponent (*control).getPixelAt (26, 63).getRed(), 100);

    testing::click (*control);
    EXPECT_EQ (selection(), nullptr);
    EXPECT_FALSE (control->isSelected());
    EXPECT_EQ (testing::paintComponent (*control).getPixelAt (26, 63).getAlpha(), 0);
}

TEST_F (ParameterKnob, UnnamedKnobWithoutWindowOpensAParameterPanel)
{
    around.windowWidth = std::nullopt;
    juce::Component window;
    window.setSize (12000, 400);
    auto control = knob (std::nullopt);
    window.addAndMakeVisible (*control);
    control->setTopLeftPosition (11000, 8);
    testing::click (*control);
    ASSERT_NE (selection(), nullptr);
    EXPECT_EQ (selection()->name(), "Parameter");
    // Without a windowWidth, the component's own 12000 does not take its place: 9647 is 352 below
    // 9999, the same distance as 648 from 1000.
    EXPECT_EQ (selection()->pos(), (Point { 9647.0, 8.0 }));
}

TEST_F (ParameterKnob, GroupMasterIgnoresTapsButStillResetsAndDrags)
{
    auto control = knob ("Master", true);
    testing::click (*control);
    EXPECT_EQ (selection(), nullptr);
    select (parameter);
    testing::click (*control);
    EXPECT_NE (selection(), nullptr) << "nor does it close the panel";

    testing::verticalDrag (*control, { 20.0f, 40.0f }, { -60.0f });
    EXPECT_NEAR (parameter->inputValue(), 0.7f, 1e-5f);
    testing::doubleClick (*control);
    // The reset may arrive through the message loop, so messages are run until the value is back
    // at its initial 0.5, or for 2 seconds at most.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return parameter->inputValue() == 0.5f; }, 2s));
}

TEST_F (ParameterKnob, SelectionIsByTheParametersIdentity)
{
    auto control = knob();
    // Holds the same 0.5 in another object, so comparing values would wrongly report it as
    // selected.
    select (std::make_shared<FloatValue> (0.5f));
    EXPECT_FALSE (control->isSelected());
    select (parameter);
    EXPECT_TRUE (control->isSelected());
}

TEST_F (ParameterKnob, KnobShowsTheDisplayedValueTintedByTheMapping)
{
    FloatRenderingView view (parameter, std::nullopt);
    EXPECT_FLOAT_EQ (view.knob().look().value, 0.5f);
    parameter->manValRender().value.set (0.5f);
    // The value set equals the one shown, so nothing is redrawn; the two redraws counted below
    // come from 0.9 and from the first setSource.
    EXPECT_EQ (view.knob().redrawCount(), 0);
    parameter->manValRender().value.set (0.9f);
    EXPECT_FLOAT_EQ (view.knob().look().value, 0.9f);
    EXPECT_TRUE (view.setSource (ParameterSource::audioLow));
    EXPECT_FALSE (view.setSource (ParameterSource::audioLow));
    EXPECT_EQ (view.knob().redrawCount(), 2);

    // The control's knob follows a new mapping.
    auto control = knob();
    control->setSize (52, 64);
    parameter->setMap (ParameterSourceData (ParameterSource::audioHigh, 0));
    const auto image = testing::paintComponent (*control);
    bool yellow = false;
    // Searches the cell's lower half for one near-yellow pixel instead of fixing where the arc
    // lies; both loops stop at the first hit.
    for (int y = 32; y < 64 && ! yellow; ++y)
        for (int x = 0; x < 52 && ! yellow; ++x)
            yellow = testing::coloursNear (image.getPixelAt (x, y), Theme::system (SystemColour::yellow), 30);
    EXPECT_TRUE (yellow);
}

TEST (DragControls, EachHidesThePointerForItsDragAndGivesItBackWhenDestroyedMidDrag)
{
    testing::ControlSurroundings around;
    Published<float> level { 0.5f };
    auto parameter = std::make_shared<FloatValue> (0.5f);
    using Factory = std::function<std::unique_ptr<juce::Component>()>;
    // Factories put off construction until the loop, so only one control exists at a time. The
    // first two share level and the other two share parameter.
    const std::pair<const char*, Factory> controls[] = {
        { "float slider", [&] { return std::make_unique<FloatSliderView> ("L", bindPublished (level), false, around.environment()); } },
        { "float knob", [&] { return std::make_unique<FloatKnobView> ("K", bindPublished (level), around.environment()); } },
        { "parameter knob",
          [&] { return std::make_unique<FloatParameterView> ("P", parameter, false, 1.0f, around.environment()); } },
        { "parameter slider", [&]
          {
              return std::make_unique<FloatValueSliderView> (parameter, around.environment(), std::nullopt, nullptr, false,
                                                             false, "S", false, true);
          } },
    };
    for (const auto& [what, make] : controls)
    {
        SCOPED_TRACE (what);
        const auto releases = around.hider->releases;
        {
            auto control = make();
            // No mouseUp follows, so the pointer can come back only through the control's
            // destruction at the closing brace. The drag rises from y 20 to 5, which is 15 points.
            control->mouseDown (testing::mouseEventAt (*control, { 10.0f, 20.0f }));
            control->mouseDrag (testing::mouseEventAt (*control, { 10.0f, 5.0f }));
            EXPECT_TRUE (around.hider->hidden);
        }
        EXPECT_FALSE (around.hider->hidden);
        EXPECT_EQ (around.hider->releases, releases + 1);
    }
    // Each of the two controls of a value moved it by 15 / 300 before it went.
    EXPECT_NEAR (level.get(), 0.6f, 1e-5f);
    EXPECT_NEAR (parameter->inputValue(), 0.6f, 1e-5f);
}

} // namespace
} // namespace qv
