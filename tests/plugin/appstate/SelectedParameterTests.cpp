/*
 * Checks where the inspector opens for a tap and how a selected parameter is built from one. The x
 * position is the tap minus half of the 320 wide panel, kept between 0 and the window width less
 * 320 and a margin of 32; y passes through unchanged.
 */
#include "plugin/appstate/SelectedParameter.h"

#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST (SelectedParameter, TheInspectorIsCentredOnTheTapAndKeptInsideTheWindow)
{
    struct Case
    {
        double tapX;
        std::optional<double> windowWidth;
        double x;
    };
    // In the last row the right limit is 300 - 320 - 32 = -52, below the centred 40. The lower
    // bound wins, so the panel starts at 0 and runs over the right edge.
    const std::vector<Case> cases {
        { 900.0, 1000.0, 648.0 },       // near the right edge: 1000 - 320 - 32
        { 100.0, 1000.0, 0.0 },         // near the left edge
        { 400.0, 1000.0, 240.0 },       // centred on the tap
        { 808.0, 1000.0, 648.0 },       // exactly at the limit
        { 500.0, std::nullopt, 340.0 }, // no window: 9999 wide
        { 9900.0, std::nullopt, 9647.0 }, // 9999 - 320 - 32
        { 200.0, 300.0, 0.0 },          // a window narrower than the panel
    };
    for (const auto& each : cases)
    {
        const auto pos = SelectedParameter::inspectorPosition ({ each.tapX, 77.0 }, each.windowWidth);
        EXPECT_DOUBLE_EQ (pos.x, each.x) << each.tapX << " in " << each.windowWidth.value_or (-1.0);
        EXPECT_DOUBLE_EQ (pos.y, 77.0);
    }
}

TEST (SelectedParameter, ATapBuildsItWithTheParametersNameOrAPlainTitle)
{
    const auto value = std::make_shared<FloatValue> (0.5f);

    const auto named = SelectedParameter::atTap (SelectedParameter::Float { value }, "Speed", { 900.0, 12.0 }, 1000.0);
    EXPECT_EQ (named->name(), "Speed");
    EXPECT_EQ (named->pos(), (Point { 648.0, 12.0 }));
    EXPECT_EQ (std::get<SelectedParameter::Float> (named->parameter()).value, value);

    // Without a name the title is a fixed word. Centring on 10 would give -150, which is held at
    // 0.
    const auto unnamed = SelectedParameter::atTap (SelectedParameter::Float { value }, std::nullopt, { 10.0, 0.0 },
                                                   std::nullopt);
    EXPECT_EQ (unnamed->name(), "Parameter");
    EXPECT_EQ (unnamed->pos(), (Point { 0.0, 0.0 }));
}

} // namespace
} // namespace qv
