/*
 * Joins a parameter's knob, label cell, mapping badge and drag into one control and keeps them in
 * step with the parameter and the app-wide selection. The drag reads and writes the parameter's
 * input value, while the knob draws the displayed value through its own observer, so an edit
 * reaches the screen by way of the parameter. A click reported by the drag changes the app's
 * selection, and the selection observer then updates cell and badge.
 */
#include "ui/controls/FloatParameterView.h"

#include "plugin/appstate/AppState.h"
#include "ui/controls/FloatRenderingView.h"
#include "ui/controls/ParameterMapView.h"
#include "ui/controls/ParameterWithLabel.h"
#include "ui/controls/VerticalValueDrag.h"
#include "values/FloatValue.h"

namespace qv {

// The pieces of the control: the labelled knob, the badge over it, the drag, and what it follows.
class FloatParameterView::Impl
{
public:
    // Makes the knob and delegates, so that the other constructor can note its address before the
    // cell takes it over.
    Impl (FloatParameterView& owner, bool selected)
        : Impl (owner, selected, std::make_unique<FloatRenderingView> (owner.value, sourceOf (*owner.value)))
    {
    }

    Impl (FloatParameterView& owner, bool selected, std::unique_ptr<FloatRenderingView> madeKnob)
        : knob (madeKnob.get()),
          cell (owner.name, selected, std::move (madeKnob)),
          map (owner.value, selected, true, false),
          drag (owner.environment.pointerHider, owner.max,
                { .read = [&owner] { return owner.value->inputValue(); },
                  .write = [&owner] (float next) { owner.value->setValueFromControl (next); },
                  .clicked = [&owner] { owner.tapped(); } }),
          observer (owner)
    {
        // Presses on the cell fall through to the owner, whose mouse handlers feed the drag.
        cell.setInterceptsMouseClicks (false, false);
    }

    static std::optional<ParameterSource> sourceOf (const FloatValue& value)
    {
        if (const auto& mapping = value.map())
            return mapping->source;
        return std::nullopt;
    }

    // Must stay declared before cell: members are initialised in this order, and cell's
    // initialiser moves madeKnob away, after which get() would give null.
    FloatRenderingView* knob;
    ParameterWithLabel cell;
    ParameterMapView map;
    VerticalValueDrag drag;
    ModelObserver observer;
};

FloatParameterView::FloatParameterView (std::optional<std::string> label, std::shared_ptr<FloatValue> parameter,
                                        bool groupMaster, float maximum, ControlEnvironment controlEnvironment)
    : name (std::move (label)),
      value (std::move (parameter)),
      isGroupMaster (groupMaster),
      max (maximum),
      environment (std::move (controlEnvironment))
{
    jassert (value != nullptr && environment.appState != nullptr);
    // Impl's constructor reads the owner's name, value, max and environment, so it is built once
    // these are set. isSelected() can already be called here because it does not use impl.
    impl = std::make_unique<Impl> (*this, isSelected());
    addAndMakeVisible (impl->cell);
    addAndMakeVisible (impl->map);

    const auto showSelection = [this]
    {
        const auto chosen = isSelected();
        impl->cell.setSelected (chosen);
        impl->map.setSelected (chosen);
    };
    if (environment.appState != nullptr)
        impl->observer.observe (environment.appState->selectedParameter(), showSelection);
    // A change of the parameter can bring a new mapping, so the source is worked out afresh each
    // time. The displayed value is left to the knob, which observes it itself.
    impl->observer.observe (*value, [this] { impl->knob->setSource (Impl::sourceOf (*value)); });
    setSize (width, ParameterWithLabel::cellHeight);
}

// Defined here, where Impl is a complete type. impl is the last member declared and so the first
// destroyed, while the value and environment that its callbacks use still exist.
FloatParameterView::~FloatParameterView() = default;

bool FloatParameterView::isSelected() const
{
    if (environment.appState == nullptr)
        return false;
    const auto& chosen = environment.appState->selectedParameter().get();
    if (chosen == nullptr)
        return false;
    const auto* wrapped = std::get_if<SelectedParameter::Float> (&chosen->parameter());
    // Ids are compared, not pointers, so another FloatValue object with the same id counts as
    // selected too. A selection of another kind leaves wrapped null and gives false.
    return wrapped != nullptr && wrapped->value != nullptr && wrapped->value->id() == value->id();
}

std::optional<float> FloatParameterView::startDragValue() const noexcept
{
    return impl->drag.startValue();
}

void FloatParameterView::resized()
{
    impl->cell.setBounds (getLocalBounds());
    impl->map.setBounds (getLocalBounds());
}

void FloatParameterView::mouseDown (const juce::MouseEvent& event)
{
    impl->drag.mouseDown (event);
}

void FloatParameterView::mouseDrag (const juce::MouseEvent& event)
{
    impl->drag.mouseDrag (event);
}

void FloatParameterView::mouseUp (const juce::MouseEvent& event)
{
    impl->drag.mouseUp (event);
}

void FloatParameterView::mouseDoubleClick (const juce::MouseEvent&)
{
    // The task holds the shared pointer and not this, so the parameter stays alive for it even if
    // the control is deleted first.
    MainQueue::shared().post ([parameter = value] { parameter->resetToDefault(); });
}

void FloatParameterView::dragReport (double verticalDelta)
{
    impl->drag.report (verticalDelta);
}

void FloatParameterView::dragEnded()
{
    impl->drag.end();
}

void FloatParameterView::tapped()
{
    if (isGroupMaster || environment.appState == nullptr)
        return;
    if (isSelected())
    {
        environment.appState->selectParameter (nullptr);
        return;
    }
    // The panel opens at the control's top-left corner in its window's coordinates.
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<float>());
    // A missing width callback is passed on as an empty width; calling an empty std::function
    // would throw.
    const auto windowWidth = environment.firstWindowWidth ? environment.firstWindowWidth() : std::nullopt;
    environment.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { value }, name,
                                                                     { origin.x, origin.y }, windowWidth));
}

} // namespace qv
