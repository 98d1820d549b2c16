#pragma once

#include "values/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace qv {

class FloatValue;

// The parameter shown in the inspector panel, its title and where the panel stands. Made by the
// view that opens the panel, never changed afterwards; held by std::shared_ptr. Main thread.
class SelectedParameter final
{
public:
    // The parameter kinds the inspector edits: float values. Video clip lists and text items have
    // no value types of their own, so they are no cases of it.
    struct Float { std::shared_ptr<FloatValue> value; };
    using SelectedParameterWrapper = std::variant<Float>;

    // The inspector panel's width, and the margin it keeps from the window's right edge.
    static constexpr double inspectorWidth = 320.0;
    static constexpr double rightMargin = 32.0;
    // The window width assumed when the application has no window.
    static constexpr double widthWithoutWindow = 9999.0;
    // The title of a parameter that has no name.
    static constexpr const char* unnamedTitle = "Parameter";

    SelectedParameter (SelectedParameterWrapper parameter, std::string name, Point pos);

    // The inspector for a tap at the given point: centred on the tap, kept inside the
    // application's first window (its width, none when there is no window) and never left of 0.
    static std::shared_ptr<SelectedParameter> atTap (SelectedParameterWrapper parameter,
                                                     std::optional<std::string> name, Point tap,
                                                     std::optional<double> windowWidth);
    static Point inspectorPosition (Point tap, std::optional<double> windowWidth);

    const SelectedParameterWrapper& parameter() const noexcept { return wrapped; }
    const std::string& name() const noexcept { return title; }
    const Point& pos() const noexcept { return position; }

private:
    SelectedParameterWrapper wrapped;
    std::string title;
    Point position;
};

} // namespace qv
