/*
 * Drives the on/off controls and the horizontal drag logic with simulated clicks and drags, then
 * compares the control with the value bound to it. Clicks are posted as messages, so a test that
 * clicks must run the message loop before it looks at the result. Changes made on the value
 * itself, and drag reports, take effect inside the call and need no loop. The drag tests use
 * widths of 100 or 200, where a travel in points is easily turned into a share of the 0 to 1
 * range.
 */
#include "ui/controls/BoolParameterView.h"
#include "ui/controls/BoolView.h"
#include "ui/controls/HorizontalDraggable.h"
#include "ui/controls/SmallBoolParameterView.h"
#include "ui/controls/Theme.h"
#include "values/BoolValue.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace qv {
namespace {

// Runs during static initialisation, because googletest wants global environments registered
// before RUN_ALL_TESTS. Googletest takes ownership of the object, so nothing here deletes it.
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Presses and releases the toggle as a click does.
void clickToggle (juce::ToggleButton& toggle)
{
    // triggerClick only posts a message. Without the short run of the loop below, the toggle would
    // still hold its old state when the caller checks it.
    toggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

TEST (BoolView, SwitchWritesTheBindingAndFollowsChangesElsewhere)
{
    Published<bool> isOn { false };
    BoolView view ("Smooth", bindPublished (isOn));
    EXPECT_EQ (view.caption(), std::optional<std::string> ("Smooth"));
    EXPECT_FALSE (view.isSelected());
    // The caption is held by the view, not by the toggle, whose own text stays empty.
    EXPECT_TRUE (view.toggle().getButtonText().isEmpty());

    clickToggle (view.toggle());
    EXPECT_TRUE (isOn.get());

    // No message loop runs between this change and the check, so the switch must follow the
    // binding synchronously.
    isOn.set (false);
    EXPECT_FALSE (view.toggle().getToggleState());
}

TEST (BoolParameterView, ReportsEveryChangeWhoeverMadeIt)
{
    auto parameter = std::make_shared<BoolValue>();
    std::vector<bool> reports;
    BoolParameterView view ("Blackout", parameter, [&] (bool on) { reports.push_back (on); });

    clickToggle (view.toggle());
    EXPECT_TRUE (parameter->isOn());
    // The same state read as a number: on is 1.0.
    EXPECT_FLOAT_EQ (parameter->floatValue(), 1.0f);

    // Switched by MIDI or a preset load: reported the same way, and the switch follows.
    parameter->setIsOn (false);
    EXPECT_FALSE (view.toggle().getToggleState());

    // Setting the same state again is no change.
    parameter->setIsOn (false);
    // Three changes were asked for after construction, but only two were real: the click gave
    // true, the first setIsOn (false) gave false, and the repeat added nothing.
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
}

TEST (BoolParameterView, TakesAtMostSixtyFourPointsCentredAndSwitchesWithoutACallback)
{
    auto parameter = std::make_shared<BoolValue> (true);
    BoolParameterView view ("Invert", parameter);
    view.setSize (300, 64);
    // The cell is a 64-point square centred in the 300-point width, so its left edge is at (300 -
    // 64) / 2 = 118.
    EXPECT_EQ (view.cell().getBounds(), juce::Rectangle<int> (118, 0, 64, 64));

    // The parameter starts on and no callback was passed, so the click must switch it off without
    // anything to report to.
    clickToggle (view.toggle());
    EXPECT_FALSE (parameter->isOn());
}

TEST (SmallBoolParameterView, PressesFlipTheParameterAndReportOnlyThemselves)
{
    auto parameter = std::make_shared<BoolValue>();
    std::vector<bool> reports;
    SmallBoolParameterView chip ("Loop", parameter, [&] (bool on) { reports.push_back (on); });

    // Both clicks are queued before the loop runs and must be handled one by one: off to on, then
    // on to off. Merging them would leave the parameter on and a single report.
    chip.triggerClick();
    chip.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FALSE (parameter->isOn());
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    // A change made elsewhere redraws the chip but is not reported.
    parameter->setIsOn (true);
    EXPECT_EQ (reports.size(), 2u);

    // The parameter is on from the step before, so a single press has to bring it back to off,
    // here without a callback.
    SmallBoolParameterView silent ("Loop", parameter);
    silent.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FALSE (parameter->isOn());
}

TEST (SmallBoolParameterView, LooksFollowTheState)
{
    EXPECT_STREQ (SmallBoolParameterView::iconName (true), "checkmark.circle.fill");
    EXPECT_STREQ (SmallBoolParameterView::iconName (false), "circle");

    auto parameter = std::make_shared<BoolValue>();
    SmallBoolParameterView chip ("Loop", parameter);
    // Two points in at half height is close to the edge yet clear of the corners, which the clip
    // cuts away.
    const auto centreLeft = juce::Point<int> (2, chip.getHeight() / 2);
    const auto off = testing::paintComponent (chip).getPixelAt (centreLeft.x, centreLeft.y);
    parameter->setIsOn (true);
    const auto on = testing::paintComponent (chip).getPixelAt (centreLeft.x, centreLeft.y);

    // Half the accent over black when on: a red tint that the off state lacks.
    EXPECT_GT (on.getRed(), on.getBlue() + 30);
    EXPECT_NE (on, off);
    // The clip leaves the very corner empty.
    EXPECT_EQ (testing::paintComponent (chip).getPixelAt (0, 0).getAlpha(), 0);
}

//==============================================================================
struct DragCase
{
    // Printed by SCOPED_TRACE, so a failing row can be told from the others.
    const char* name;
    float start;
    std::vector<float> travels; // horizontal travel since the press at each report
    std::vector<float> values;  // the value after each report
};

TEST (HorizontalDraggable, TravelSetsTheValueAbsolutelyFromTheFirstReport)
{
    // With a width of 200 the value is start + travel / 200, held within 0 to 1. From 0.9, a
    // travel of 100 gives 1.4 and one of 30 gives 1.05, both pinned to 1.0, while 10 gives 0.95.
    // The first report of at least one point, in either direction, only records the start value.
    // In each row travels and values need equal lengths, since one index walks both.
    const std::vector<DragCase> cases = {
        { "first report only records", 0.5f, { 10.0f }, { 0.5f } },
        { "travel of the width spans the range", 0.0f, { 5.0f, 50.0f, 200.0f }, { 0.0f, 0.25f, 1.0f } },
        { "absolute, not accumulated", 0.5f, { 2.0f, 20.0f, 40.0f, 20.0f }, { 0.5f, 0.6f, 0.7f, 0.6f } },
        { "pinned past the end, back inside only with the sum", 0.9f, { 1.0f, 100.0f, 30.0f, 10.0f }, { 0.9f, 1.0f, 1.0f, 0.95f } },
        { "pinned at zero", 0.1f, { -1.0f, -100.0f, -10.0f }, { 0.1f, 0.0f, 0.05f } },
        { "less than a point never starts", 0.5f, { 0.5f, 0.9f }, { 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Published<float> value { c.start };
        HorizontalDraggable drag (bindPublished (value), 200.0, 0.0);
        for (std::size_t i = 0; i < c.travels.size(); ++i)
        {
            drag.dragChanged ({ c.travels[i], 0.0f });
            EXPECT_FLOAT_EQ (value.get(), c.values[i]) << "report " << i;
        }
        drag.dragEnded();
        // Ending the drag clears the recorded start, also in the row where no drag ever began.
        EXPECT_FALSE (drag.startDragValue().has_value());
    }
}

TEST (HorizontalDraggable, OffsetShiftsThePositionButNotTheMapping)
{
    Published<float> value { 0.25f };
    HorizontalDraggable left (bindPublished (value), 200.0, -16.0);
    HorizontalDraggable right (bindPublished (value), 200.0, 8.0);
    // The position is value * width + offset: 0.25 * 200 is 50, which gives 34 with -16 and 58
    // with 8.
    EXPECT_DOUBLE_EQ (left.position(), 34.0);
    EXPECT_DOUBLE_EQ (right.position(), 58.0);

    left.dragChanged ({ 3.0f, 0.0f });
    left.dragChanged ({ 20.0f, 0.0f });
    // 0.25 + 20 / 200 = 0.35. The offset of -16 takes no part in it.
    EXPECT_FLOAT_EQ (value.get(), 0.35f);
}

TEST (HorizontalDraggable, ABarWithoutWidthLeavesTheValueAlone)
{
    Published<float> value { 0.4f };
    HorizontalDraggable drag (bindPublished (value), 0.0, 0.0);
    drag.dragChanged ({ 5.0f, 0.0f });
    // This second report would divide 50 by a width of zero. The check below is exact because the
    // value must not be touched at all.
    drag.dragChanged ({ 50.0f, 0.0f });
    EXPECT_EQ (value.get(), 0.4f);
}

TEST (HorizontalDraggable, ANewDragStartsFromTheValueThen)
{
    Published<float> value { 0.2f };
    HorizontalDraggable drag (bindPublished (value), 100.0, 0.0);
    juce::Component owner;
    owner.setSize (16, 32);
    // The press point stays at x = 4 in every event, so the travel is x - 4 whatever the pointer
    // does.
    const auto at = [&] (float x) { return testing::mouseEventAt (owner, { x, 4.0f }, 1, juce::ModifierKeys::leftButtonModifier, { 4.0f, 4.0f }); };

    drag.mouseDown (at (4.0f));
    drag.mouseDrag (at (6.0f));
    // A travel of 14 - 4 = 10 on a width of 100 adds 0.1 to the 0.2 recorded by the report before.
    drag.mouseDrag (at (14.0f));
    EXPECT_FLOAT_EQ (value.get(), 0.3f);
    drag.mouseUp (at (14.0f));

    // Changed between the drags, so a start value left over from the first one would show in the
    // result.
    value.set (0.6f);
    drag.mouseDown (at (4.0f));
    drag.mouseDrag (at (5.0f));
    // The travel is -6 - 4 = -10, so 0.6 - 0.1 = 0.5. Starting from the old 0.2 would end at 0.1.
    drag.mouseDrag (at (-6.0f));
    EXPECT_FLOAT_EQ (value.get(), 0.5f);
}

} // namespace
} // namespace qv
