/*
 * Checks the editing of a value range, from typed text up to the whole editor. The popover parses
 * text and writes it clamped after a delay; a handle turns a drag into a value and a plain click
 * into a popover; RangeAdjustValueView places two handles around a bar; and RangeValueView puts
 * such bars, a slider and switches over one MinMaxValue. The smaller parts reach their values
 * through getters and setters, so their tests run on plain floats. Delayed writes and button
 * clicks arrive through the message loop, which a test must run before it looks.
 */
#include "ui/controls/RangeAdjustValuePopover.h"
#include "ui/controls/RangeAdjustValueView.h"
#include "ui/controls/RangeHandlerView.h"
#include "ui/controls/RangeValueText.h"
#include "ui/controls/RangeValueView.h"
#include "values/MinMaxValue.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/MessageLoop.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace qv {
namespace {

using namespace std::chrono_literals;

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

using testing::quietEnvironment;

//==============================================================================
TEST (RangeAdjustValuePopover, ParsesTheWholeTextInTheCLocaleOnly)
{
    struct Row
    {
        const char* text;
        std::optional<float> parsed;
    };
    // Text that isn't used up to its last character gives no value: spaces on either side, a
    // decimal comma and a trailing letter all fail, while a missing leading zero and an exponent
    // are fine.
    const Row rows[] = {
        { "0.35", 0.35f },  { "2", 2.0f },      { "-1", -1.0f },      { "1e-1", 0.1f },     { ".5", 0.5f },
        { "abc", {} },      { " 0.5", {} },     { "0.5 ", {} },       { "0,5", {} },        { "", {} },
        { "0.5x", {} },     { "\t1", {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ (RangeAdjustValuePopover::parse (row.text), row.parsed) << '"' << row.text << '"';
    // Kept out of the table because NaN never equals itself. It does parse, so the clamp has to
    // deal with it later.
    EXPECT_TRUE (std::isnan (*RangeAdjustValuePopover::parse ("nan")));
}

TEST (RangeAdjustValuePopover, ShowsTheShortestTextOfTheValue)
{
    EXPECT_EQ (RangeAdjustValuePopover::shortestText (0.5f), "0.5");
    // Whole numbers keep one decimal, so 1 is shown as "1.0" and not as "1".
    EXPECT_EQ (RangeAdjustValuePopover::shortestText (1.0f), "1.0");
    EXPECT_EQ (RangeAdjustValuePopover::shortestText (0.0f), "0.0");
    EXPECT_EQ (RangeAdjustValuePopover::shortestText (0.1f), "0.1");

    float value = 0.5f;
    RangeAdjustValuePopover popover ({ [&] { return value; }, [&] (float v) { value = v; }, {} }, "Min");
    // The text stays empty until popoverShown() reads the value through the getter; building the
    // popover isn't enough.
    EXPECT_TRUE (popover.valueText().empty());
    popover.popoverShown();
    EXPECT_EQ (popover.valueText(), "0.5");
    EXPECT_EQ (popover.field().getText(), "0.5");
    EXPECT_EQ (popover.field().getTextToShowWhenEmpty(), "Value");
    // The key carries the name of the end, so pending writes of Min and Max are told apart.
    EXPECT_EQ (popover.debounceKey(), "ParamRangeMin");
}

TEST (RangeAdjustValuePopover, TypedValuesLandClampedAfterTheDebounce)
{
    struct Row
    {
        // Texts entered one after the other within a single delay, with the last one given last.
        std::vector<const char*> typed;
        float expected;
    };
    // Values outside 0 to 1 land on the nearer end, and NaN lands on 0. In the last row "0.4x"
    // doesn't parse, so it neither writes nor cancels the 0.4 still waiting.
    const Row rows[] = {
        { { "abc" }, 0.7f },        { { " 0.5" }, 0.7f }, { { "2" }, 1.0f },  { { "-1" }, 0.0f },
        { { "nan" }, 0.0f },        { { "0.3", "0.35" }, 0.35f },             { { "0.4", "0.4x" }, 0.4f },
    };
    for (const auto& row : rows)
    {
        // The start value doubles as the mark for rows that expect no write; no accepted text
        // lands on 0.7.
        float value = 0.7f;
        int writes = 0;
        // One debouncer per row, so a write still waiting can't run into the next row. It is
        // declared before the popover and so outlives it.
        Debouncer debouncer;
        RangeAdjustValuePopover popover ({ [&] { return value; }, [&] (float v) { value = v; ++writes; }, {} }, "Max", debouncer);
        for (const auto* text : row.typed)
            popover.setValueText (text);
        // The message loop hasn't run since the texts were entered, so the delayed write has had
        // no chance to arrive.
        EXPECT_EQ (value, 0.7f) << "nothing lands before the delay";
        // The last value lands once the delay is over; a while longer shows that nothing follows.
        testing::runMessagesUntil ([&] { return writes > 0 || row.expected == 0.7f; }, 10s);
        testing::runMessagesFor (300ms);
        EXPECT_FLOAT_EQ (value, row.expected) << row.typed.back();
        EXPECT_LE (writes, 1) << "only the last value within the delay lands";
    }
}

TEST (RangeAdjustValuePopover, TypingInTheFieldGoesThroughTheSamePath)
{
    float value = 0.0f;
    Debouncer debouncer;
    RangeAdjustValuePopover popover ({ [&] { return value; }, [&] (float v) { value = v; }, {} }, "Min", debouncer);
    // The second argument makes the field notify its listeners; without it the text would change
    // and the popover would not hear of it.
    popover.field().setText ("0.25", true);
    // An exact comparison works because 0.25 has an exact binary form.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return value == 0.25f; }, 10s));
}

//==============================================================================
TEST (RangeValueText, PrintsTwoDecimals)
{
    RangeValueText text ("Min/Max", 0.456f);
    EXPECT_EQ (text.shownText(), "Min/Max 0.46");
    EXPECT_EQ (RangeValueText::formatValue (1.0f), "1.00");
    // Both start as true, so a false afterwards can only come from the call. The text lets clicks
    // through to what lies beneath it.
    bool allowsClicks = true, allowsChildClicks = true;
    text.getInterceptsMouseClicks (allowsClicks, allowsChildClicks);
    EXPECT_FALSE (allowsClicks);
}

//==============================================================================
TEST (RangeAdjustValueView, GeometryClampsEachLengthAtZero)
{
    using Look = RangeAdjustValueView::Look;
    using Geometry = RangeAdjustValueView::Geometry;
    struct Row
    {
        const char* name;
        Look look;
        Geometry expected;
    };
    // The three expected numbers are 200 times min, max less min, and live value less min, each
    // clamped at zero on its own. With a min of -0.1 and a max of 0.5 the first would be -20 and
    // becomes 0, while the second still counts from -0.1: 0.6 * 200 = 120.
    const Row rows[] = {
        { "ordinary", { 0.25f, 0.75f, 0.0f, 0.5f }, { 50.0f, 100.0f, 50.0f } },
        { "min above max: no outline, nothing reordered", { 0.75f, 0.25f, 0.0f, 0.8f }, { 150.0f, 0.0f, 10.0f } },
        { "live value below min", { 0.5f, 0.9f, 0.0f, 0.2f }, { 100.0f, 80.0f, 0.0f } },
        { "live value above max is not cut", { 0.0f, 0.5f, 0.0f, 0.9f }, { 0.0f, 100.0f, 180.0f } },
        { "negative min", { -0.1f, 0.5f, 0.0f, 0.0f }, { 0.0f, 120.0f, 20.0f } },
    };
    for (const auto& row : rows)
    {
        const auto g = RangeAdjustValueView::geometry (200.0f, row.look);
        EXPECT_FLOAT_EQ (g.a, row.expected.a) << row.name;
        EXPECT_FLOAT_EQ (g.b, row.expected.b) << row.name;
        EXPECT_FLOAT_EQ (g.c, row.expected.c) << row.name;
    }
}

// A range bar over two plain floats, 200 wide between the handles' room.
class RangeBar : public ::testing::Test
{
protected:
    // With 200 left for the bar, a step of 0.01 in value is 2 in width.
    RangeBar()
    {
        bar.setSize (RangeAdjustValueView::leadingRoom + 200 + RangeAdjustValueView::trailingRoom, 32);
    }

    // Both floats are declared before the bar because its getters read them, and members are
    // initialised in order of declaration.
    float minValue = 0.25f;
    float maxValue = 0.75f;
    RangeAdjustValueView bar { { [this] { return minValue; }, [this] (float v) { minValue = v; }, {} },
                               { [this] { return maxValue; }, [this] (float v) { maxValue = v; }, {} },
                               0.0f, 0.5f, "Min/Max" };
};

TEST_F (RangeBar, HandlesStandOutsideTheRangeEnds)
{
    EXPECT_EQ (bar.barBounds().getWidth(), 200.0f);
    const int barX = RangeAdjustValueView::leadingRoom;
    // The lower end, 0.25, lies 50 into the bar and the handle's right edge touches it. The upper
    // handle starts 8 past its own end at 150.
    EXPECT_EQ (bar.minHandle().getBounds(), juce::Rectangle<int> (barX + 50 - 16, 0, 16, 32));
    EXPECT_EQ (bar.maxHandle().getBounds(), juce::Rectangle<int> (barX + 150 + 8, 0, 16, 32));
    EXPECT_EQ (bar.caption().shownText(), "Min/Max 0.50");
}

TEST_F (RangeBar, UpdatesOnlyWhenOneOfTheFourNumbersChanged)
{
    // The same numbers the bar was built with, so there is nothing to update.
    EXPECT_FALSE (bar.update (0.0f, 0.5f));
    EXPECT_TRUE (bar.update (0.1f, 0.5f));
    EXPECT_TRUE (bar.update (0.1f, 0.6f));
    maxValue = 0.8f;
    // The range ends aren't passed in: update() reads them through the getters, so a value changed
    // from outside is noticed here. The handle then moves to 0.8 * 200 = 160.
    EXPECT_TRUE (bar.update (0.1f, 0.6f));
    EXPECT_EQ (bar.maxHandle().getX(), RangeAdjustValueView::leadingRoom + 160 + 8);
    EXPECT_FALSE (bar.update (0.1f, 0.6f));
}

TEST_F (RangeBar, DraggingAHandleMovesItsValueOnlyAndStopsAtTheEnds)
{
    auto& handle = bar.minHandle();
    // The last point is where the press happened; it stays the same for the whole gesture while x
    // moves.
    const auto at = [&] (float x) { return testing::mouseEventAt (handle, { x, 16.0f }, 1, juce::ModifierKeys::leftButtonModifier, { 8.0f, 16.0f }); };
    handle.mouseDown (at (8.0f));
    handle.mouseDrag (at (10.0f));
    // A first move of 2 leaves the value alone, but the distance isn't lost. The next move counts
    // from the press: (48 - 8) / 200 = 0.2, added to 0.25.
    EXPECT_FLOAT_EQ (minValue, 0.25f);
    handle.mouseDrag (at (48.0f));
    EXPECT_FLOAT_EQ (minValue, 0.45f);
    EXPECT_EQ (handle.getX(), RangeAdjustValueView::leadingRoom + 90 - 16);
    // Past the upper handle: the two are independent.
    handle.mouseDrag (at (208.0f));
    // 200 to the right of the press would give 1.25, which is cut to 1. The lower end now stands
    // above the upper one, and neither pushes the other.
    EXPECT_FLOAT_EQ (minValue, 1.0f);
    EXPECT_FLOAT_EQ (maxValue, 0.75f);
    handle.mouseDrag (at (-500.0f));
    // Still counted from the value at the press: 0.25 - 508 / 200 is far below zero and is cut to
    // 0.
    EXPECT_FLOAT_EQ (minValue, 0.0f);
    handle.mouseUp (at (-500.0f));
    EXPECT_FALSE (handle.isOpen());
}

TEST_F (RangeBar, AClickWithoutMovementOpensThePopoverInstead)
{
    auto& handle = bar.maxHandle();
    int presented = 0;
    // Replaces the real presentation, so the test counts requests and no window opens.
    handle.presentPopover = [&] (RangeHandlerView&) { ++presented; };
    const auto at = [&] (float x) { return testing::mouseEventAt (handle, { x, 16.0f }, 1, juce::ModifierKeys::leftButtonModifier, { 8.0f, 16.0f }); };
    handle.mouseDown (at (8.0f));
    // Half a unit of movement is too little to count as a drag, so the release is still a click.
    handle.mouseDrag (at (8.5f));
    handle.mouseUp (at (8.5f));
    EXPECT_EQ (presented, 1);
    EXPECT_TRUE (handle.isOpen());
    EXPECT_FLOAT_EQ (maxValue, 0.75f);

    const auto popover = handle.makePopover();
    popover->popoverShown();
    EXPECT_EQ (popover->valueText(), "0.75");
    EXPECT_EQ (popover->debounceKey(), "ParamRangeMax");
    // The handle doesn't notice the closing by itself; it counts as open until this call.
    handle.popoverClosed();
    EXPECT_FALSE (handle.isOpen());
}

//==============================================================================
class RangeEditor : public ::testing::Test
{
protected:
    // Declared before the editor, which takes it in its initialiser.
    std::shared_ptr<MinMaxValue> minMax = std::make_shared<MinMaxValue>();
    RangeValueView editor { minMax, std::nullopt, false, false, false, quietEnvironment() };
};

TEST_F (RangeEditor, OffsetSliderSitsAboveTheBarAfterAnEmptyFirstLayout)
{
    // A parent that lays the editor out at no size first must not leave the slider squeezed.
    const auto size = editor.getBounds();
    editor.setSize (0, 0);
    editor.setBounds (size);
    EXPECT_EQ (editor.offset().getHeight(), StaticSliderView::smallHeight);
    EXPECT_GT (editor.offset().getWidth(), 0);
    EXPECT_LE (editor.offset().getBottom(), editor.minMaxBar().getY());
}

TEST_F (RangeEditor, ModesShowTheirControlsAndMarkTheirButton)
{
    EXPECT_EQ (editor.editMode(), RangeValueView::EditMode::minMax);
    struct Row
    {
        RangeValueView::EditMode mode;
        bool minMaxShown;
        bool tresholdShown;
        bool utilsShown;
    };
    // The editor starts in minMax, so that mode comes last and each row is a real change of mode.
    for (const auto& row : { Row { RangeValueView::EditMode::treshold, false, true, false },
                             Row { RangeValueView::EditMode::utils, false, false, true },
                             Row { RangeValueView::EditMode::minMax, true, false, false } })
    {
        // triggerClick() only posts the click, so the message loop has to run before the new mode
        // can be seen.
        editor.modeButton (row.mode).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (editor.editMode(), row.mode);
        EXPECT_EQ (editor.minMaxBar().isVisible(), row.minMaxShown);
        EXPECT_EQ (editor.offset().isVisible(), row.minMaxShown);
        EXPECT_EQ (editor.tresholdBar().isVisible(), row.tresholdShown);
        EXPECT_EQ (editor.smoothSwitch().isVisible(), row.utilsShown);
        EXPECT_EQ (editor.invertSwitch().isVisible(), row.utilsShown);
        // The buttons of the other modes are checked too, so a mark left on the previous button
        // would show.
        for (const auto& info : RangeValueView::modes)
        {
            const bool current = info.mode == row.mode;
            EXPECT_EQ (std::get<ButtonIconStyle> (editor.modeButton (info.mode).style()).active, current);
            EXPECT_NEAR (editor.modeButton (info.mode).getAlpha(), current ? 1.0f : 0.75f, 0.01f);
        }
    }
    EXPECT_EQ (editor.modeButton (RangeValueView::EditMode::minMax).label().text, "Min / Max");
    EXPECT_EQ (editor.modeButton (RangeValueView::EditMode::treshold).label().text, "Treshold");
    EXPECT_EQ (editor.modeButton (RangeValueView::EditMode::utils).label().text, "Utilities");
}

TEST_F (RangeEditor, SmoothingShowsTheRiseAndFallKnobs)
{
    editor.setEditMode (RangeValueView::EditMode::utils);
    // The utilities are on show, but the knobs stay hidden while smoothing is off.
    EXPECT_FALSE (editor.riseKnob().isVisible());
    editor.smoothSwitch().toggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (minMax->smoothingActive());
    EXPECT_TRUE (editor.riseKnob().isVisible());
    EXPECT_TRUE (editor.fallKnob().isVisible());

    editor.invertSwitch().toggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (minMax->invertValue());
}

TEST_F (RangeEditor, BarsEditTheirOwnFieldsAndThresholdInputIsMirroredWhenInverted)
{
    // The bar is now 100 wide, so the drag from 8 to 38 moves the value by 30 / 100 = 0.3 from its
    // start at 0.
    editor.minMaxBar().setSize (RangeAdjustValueView::leadingRoom + 100 + RangeAdjustValueView::trailingRoom, 32);
    auto& handle = editor.minMaxBar().minHandle();
    const auto at = [&] (float x) { return testing::mouseEventAt (handle, { x, 16.0f }, 1, juce::ModifierKeys::leftButtonModifier, { 8.0f, 16.0f }); };
    handle.mouseDown (at (8.0f));
    handle.mouseDrag (at (10.0f));
    handle.mouseDrag (at (38.0f));
    handle.mouseUp (at (38.0f));
    EXPECT_FLOAT_EQ (minMax->minValue(), 0.3f);
    // Both bars write into the same MinMaxValue, but to different fields.
    EXPECT_FLOAT_EQ (minMax->tresholdMin(), 0.0f);

    EXPECT_FLOAT_EQ (RangeValueView::tresholdInput (0.2f, false), 0.2f);
    // Inversion mirrors the input within 0 to 1: 0.2 becomes 1 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ (RangeValueView::tresholdInput (0.2f, true), 0.8f);
    // The Min / Max bar never shows an input level.
    editor.refreshRanges();
    EXPECT_EQ (editor.minMaxBar().look().inputValue, 0.0f);
    // Nothing polls in this setting, so the tests call refreshRanges() themselves.
    EXPECT_FALSE (editor.isPolling());
}

TEST_F (RangeEditor, ThresholdBarShowsTheSmoothedInputMirroredWhileInverted)
{
    // Setting the input isn't enough: renderValue() works out the smoothed input, and both run on
    // the render queue.
    test::onRenderQueue ([&] {
        minMax->setInputValue (0.2f);
        minMax->renderValue();
    });
    const float smoothed = test::onRenderQueue ([&] { return minMax->smoothedInput(); });
    // A smoothed input of 0 would equal a bar that had never been refreshed, and the comparison
    // below would prove nothing.
    ASSERT_GT (smoothed, 0.0f);

    editor.refreshRanges();
    EXPECT_FLOAT_EQ (editor.tresholdBar().look().inputValue, smoothed);
    EXPECT_FLOAT_EQ (editor.tresholdBar().look().activeValue, minMax->activeTresholdOutput());

    minMax->setInvertValue (true);
    test::settle();
    editor.refreshRanges();
    // The value isn't rendered again after the switch, so the smoothed input is the one read above
    // and only the mirroring differs.
    EXPECT_FLOAT_EQ (editor.tresholdBar().look().inputValue, 1.0f - smoothed);
}

} // namespace
} // namespace qv
