/*
 * Chooses the control for a parameter by visiting its value, with one compile-time branch for each
 * value type. The constructor does all the choosing: it records the row kind, builds the matching
 * control, makes it a child and takes on its size. From then on sizing flows the other way, with
 * the control stretched to fill this view.
 */
#include "ui/controls/ParameterView.h"

#include "ui/controls/BoolParameterView.h"
#include "ui/controls/ColorParameterView.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/SelectParameterView.h"
#include "ui/controls/TextureParameterView.h"
#include "values/Parameter.h"
#include "values/ParameterValue.h"

#include <type_traits>

namespace qv {

namespace {

// Depends on the template argument, so the static_assert below fires only when a value type
// without a branch is instantiated.
template <class>
inline constexpr bool alwaysFalse = false;

} // namespace

ParameterView::ParameterView (std::shared_ptr<Parameter> shown, ControlEnvironment environment, std::shared_ptr<Track>,
                              std::optional<bool>)
    : parameter (std::move (shown))
{
    // Read through the member, since the constructor's argument has been moved from by now.
    const auto& name = parameter->name();
    std::visit (
        [&] (const auto& value)
        {
            using Value = typename std::decay_t<decltype (value)>::element_type;
            if constexpr (std::is_same_v<Value, FloatValue>)
            {
                kind = Row::floatKnob;
                built = std::make_unique<FloatParameterView> (name, value, false, 1.0f, environment);
            }
            else if constexpr (std::is_same_v<Value, ColorValue>)
            {
                kind = Row::color;
                built = std::make_unique<ColorParameterView> (name, value, false);
            }
            else if constexpr (std::is_same_v<Value, SelectValue>)
            {
                kind = Row::select;
                built = std::make_unique<SelectParameterView> (name, value, false);
            }
            else if constexpr (std::is_same_v<Value, BoolValue>)
            {
                kind = Row::toggle;
                built = std::make_unique<BoolParameterView> (name, value);
            }
            else if constexpr (std::is_same_v<Value, TextureValue>)
            {
                kind = Row::texture;
                built = std::make_unique<TextureParameterView> (name, value, environment.project, false);
            }
            else if constexpr (std::is_same_v<Value, TextValue>)
                kind = Row::empty;
            else
                static_assert (alwaysFalse<Value>, "every kind of parameter value needs a row");
        },
        parameter->value());

    if (built != nullptr)
    {
        addAndMakeVisible (*built);
        setSize (built->getWidth(), built->getHeight());
    }
    else
        setSize (0, 0);
}

ParameterView::~ParameterView() = default;

void ParameterView::resized()
{
    // A text value has no control, yet a parent can still resize the row.
    if (built != nullptr)
        built->setBounds (getLocalBounds());
}

} // namespace qv
