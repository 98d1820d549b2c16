/*
 * Turns a tap into the title and panel position the inspector shows, with defaults for a missing
 * name or window.
 */
#include "plugin/appstate/SelectedParameter.h"

#include <algorithm>

namespace qv {

SelectedParameter::SelectedParameter (SelectedParameterWrapper parameter, std::string name, Point pos)
    : wrapped (std::move (parameter)), title (std::move (name)), position (pos)
{
}

std::shared_ptr<SelectedParameter> SelectedParameter::atTap (SelectedParameterWrapper parameter,
                                                             std::optional<std::string> name, Point tap,
                                                             std::optional<double> windowWidth)
{
    // Only an absent name gets the default title; an empty one stays empty.
    return std::make_shared<SelectedParameter> (std::move (parameter), std::move (name).value_or (unnamedTitle),
                                                inspectorPosition (tap, windowWidth));
}

Point SelectedParameter::inspectorPosition (Point tap, std::optional<double> windowWidth)
{
    // In a window 1000 wide the limit is 648: a tap at 500 gives 340, one at 950 gives 648 and one
    // at 100 gives 0, not -60.
    const auto width = windowWidth.value_or (widthWithoutWindow);
    // In this order, so a window narrower than the panel still puts it at 0.
    const auto x = std::max (0.0, std::min (tap.x - inspectorWidth / 2.0, width - inspectorWidth - rightMargin));
    return { x, tap.y };
}

} // namespace qv
