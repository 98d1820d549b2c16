/*
 * Presses the controller's four buttons in different orders and checks the transform handed to the
 * delegate and the values its fields publish. The controller keeps two independent flips and one
 * split, and every press sends the complete result of all three, not a change against the last
 * one. The cases run from tables: a list of buttons goes in through press(), and a recording
 * delegate keeps what comes out.
 */
#include "render/view/FlipController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

// The fields stand in the order of updateFlip's arguments, so a recorded call compares directly
// with an expected row.
struct Transform
{
    float horizontalScale, verticalScale, horizontalShift;
    friend bool operator== (const Transform&, const Transform&) = default;
};

// Keeps every call and not just the latest, so the number of updates can be checked as well as the
// last value.
class RecordingDelegate final : public FlipDelegate
{
public:
    void updateFlip (float horizontalScale, float verticalScale, float horizontalShift) override
    {
        calls.push_back ({ horizontalScale, verticalScale, horizontalShift });
    }

    std::vector<Transform> calls;
};

enum class Button
{
    flipH,
    flipV,
    splitLeft,
    splitRight
};

// Turns a button into its controller call, which lets a test case be plain data.
void press (FlipController& controller, Button button)
{
    switch (button)
    {
        case Button::flipH: controller.toggleFlipH(); break;
        case Button::flipV: controller.toggleFlipV(); break;
        case Button::splitLeft: controller.splitLeft(); break;
        case Button::splitRight: controller.splitRight(); break;
    }
}

TEST (FlipController, EachButtonPressHandsTheWholeTransformToTheDelegate)
{
    struct Case
    {
        const char* label;
        std::vector<Button> presses;
        Transform last;
    };
    // A flip changes the sign of its scale; a split doubles the horizontal scale and sets the
    // shift. The shift keeps its sign under a flip, so flip H gives -2 and 0.5 whether it comes
    // before or after split left. A second split replaces the first: left then right ends at -0.5,
    // not at 0.
    const std::vector<Case> cases {
        { "flip H", { Button::flipH }, { -1.0f, 1.0f, 0.0f } },
        { "flip V", { Button::flipV }, { 1.0f, -1.0f, 0.0f } },
        { "flip H twice restores", { Button::flipH, Button::flipH }, { 1.0f, 1.0f, 0.0f } },
        { "split left", { Button::splitLeft }, { 2.0f, 1.0f, 0.5f } },
        { "split right", { Button::splitRight }, { 2.0f, 1.0f, -0.5f } },
        { "split left then flip H", { Button::splitLeft, Button::flipH }, { -2.0f, 1.0f, 0.5f } },
        { "flip H then split left", { Button::flipH, Button::splitLeft }, { -2.0f, 1.0f, 0.5f } },
        { "right after left switches the half", { Button::splitLeft, Button::splitRight }, { 2.0f, 1.0f, -0.5f } },
        { "both flips with split right", { Button::flipV, Button::splitRight, Button::flipH }, { -2.0f, -1.0f, -0.5f } },
    };

    for (const auto& each : cases)
    {
        // A new controller for each case, since flips and split carry over from press to press.
        FlipController controller;
        const auto delegate = std::make_shared<RecordingDelegate>();
        controller.setDelegate (delegate);
        for (const auto button : each.presses)
            press (controller, button);
        // One update per press, and none from setDelegate itself. It must be an assertion that
        // ends the test, because back() on an empty vector is undefined.
        ASSERT_EQ (delegate->calls.size(), each.presses.size()) << each.label;
        EXPECT_EQ (delegate->calls.back(), each.last) << each.label;
    }
}

TEST (FlipController, NoButtonReturnsToTheFullView)
{
    FlipController controller;
    controller.splitLeft();
    // Starting from a split, flips leave it alone and the other split button only moves it to the
    // other half, so none is never reached again.
    for (const auto button : { Button::flipH, Button::flipV, Button::splitRight, Button::flipH, Button::flipV })
    {
        press (controller, button);
        EXPECT_NE (controller.split().get(), FlipController::Split::none);
    }
}

TEST (FlipController, ThePublishedFieldsAnnounceEveryPress)
{
    FlipController controller;
    std::vector<FlipController::Split> splits;
    int flips = 0;
    // Subscribing does not report the current value: otherwise splits would begin with an extra
    // entry and flips would end at 2.
    const auto splitWatch = controller.split().subscribe ([&] (const FlipController::Split& split) { splits.push_back (split); });
    const auto flipWatch = controller.flipH().subscribe ([&] (const bool&) { ++flips; });

    controller.splitLeft();
    // Pressing the same half again neither undoes the split nor goes unannounced; left is
    // published a second time.
    controller.splitLeft();
    controller.toggleFlipH();
    EXPECT_EQ (splits, (std::vector { FlipController::Split::left, FlipController::Split::left }));
    EXPECT_EQ (flips, 1);
    EXPECT_TRUE (controller.flipH().get());
}

TEST (FlipController, ADelegateThatIsGoneIsNotCalled)
{
    FlipController controller;
    auto delegate = std::make_shared<RecordingDelegate>();
    controller.setDelegate (delegate);
    // The test gives up its delegate before the press. The flip must still take effect, as the
    // state does not depend on anyone receiving it.
    delegate.reset();
    controller.toggleFlipH();
    EXPECT_TRUE (controller.flipH().get());
}

TEST (FlipController, SplitRawValues)
{
    struct Case
    {
        std::string raw;
        std::optional<FlipController::Split> split;
    };
    // Names match exactly, case included, so "Left", the empty string and unknown words give no
    // value rather than falling back to none.
    for (const auto& each : { Case { "none", FlipController::Split::none }, Case { "left", FlipController::Split::left },
                              Case { "right", FlipController::Split::right }, Case { "Left", std::nullopt },
                              Case { "", std::nullopt }, Case { "middle", std::nullopt } })
    {
        EXPECT_EQ (FlipController::splitFromRawValue (each.raw), each.split) << each.raw;
        // Only names that were recognised have a value to turn back, and that must give the same
        // text.
        if (each.split.has_value())
        {
            EXPECT_EQ (FlipController::rawValue (*each.split), each.raw);
        }
    }
}

} // namespace
} // namespace qv
