#include "ui/controls/FloatValueSliderView.h"

#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "ui/controls/StaticSliderView.h"
#include "values/FloatValue.h"

#include <algorithm>

namespace qv {

FloatValueSliderView::FloatValueSliderView (std::shared_ptr<FloatValue> parameter, ControlEnvironment controlEnvironment,
                                            std::optional<TrackColor> trackColor, std::shared_ptr<Track> faderTrack,
                                            bool textPadding, bool isSelected, std::string label, bool small,
                                            bool isMappable)
    : value (std::move (parameter)),
      environment (std::move (controlEnvironment)),
      track (std::move (faderTrack)),
      selected (isSelected),
      text (std::move (label)),
      mappable (isMappable),
      bar (value, text, false, textPadding, small, trackColor),
      map (value, isSelected, isMappable, true),
      drag (environment.pointerHider, [this] (double delta) { dragReport (delta); }, [this] { dragEnded(); })
{
    jassert (value != nullptr && environment.appState != nullptr);
    addAndMakeVisible (bar);
    addAndMakeVisible (map);
    observer.observe (*value, [this] { updateActive(); });
    if (environment.appState != nullptr)
        observer.observe (environment.appState->selectedParameter(), [this] { updateActive(); });
    updateActive();
    setSize (160, StaticSliderView::heightFor (small));
}

FloatValueSliderView::~FloatValueSliderView() = default;

void FloatValueSliderView::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    map.setSelected (shouldBeSelected);
    updateActive();
}

void FloatValueSliderView::setText (std::string newText)
{
    text = newText;
    bar.setText (std::move (newText));
}

bool FloatValueSliderView::isActive() const
{
    if (environment.appState != nullptr)
        if (const auto& chosen = environment.appState->selectedParameter().get())
            if (const auto* wrapped = std::get_if<SelectedParameter::Float> (&chosen->parameter()))
                if (wrapped->value != nullptr && wrapped->value->id() == value->id())
                    return true;
    return selected || dragStart.has_value() || value->didChange();
}

void FloatValueSliderView::updateActive()
{
    bar.setActive (isActive());
}

void FloatValueSliderView::resized()
{
    bar.setBounds (getLocalBounds());
    map.setBounds (getLocalBounds());
}

void FloatValueSliderView::forwardFader (FaderEditPhase phase, float faderValue)
{
    if (mappable && environment.project != nullptr)
        environment.project->forwardFaderEdit (track.get(), phase, faderValue);
}

void FloatValueSliderView::dragReport (double verticalDelta)
{
    const auto delta = DragAndHideCursor::valueChange (verticalDelta);
    if (! dragStart.has_value())
    {
        forwardFader (FaderEditPhase::begin, value->inputValue());
        dragStart = value->inputValue();
        updateActive();
        return;
    }
    const auto next = std::clamp (value->inputValue() + delta, 0.0f, 1.0f);
    value->setValueFromControl (next);
    forwardFader (FaderEditPhase::value, next);
}

void FloatValueSliderView::dragEnded()
{
    forwardFader (FaderEditPhase::end, value->inputValue());
    dragStart.reset();
    updateActive();
}

void FloatValueSliderView::mouseDown (const juce::MouseEvent& event)
{
    pressPosition = event.position;
    movedSincePress = false;
    drag.mouseDown (event);
}

void FloatValueSliderView::mouseDrag (const juce::MouseEvent& event)
{
    movedSincePress = movedSincePress || event.position != pressPosition;
    drag.mouseDrag (event);
}

void FloatValueSliderView::mouseUp (const juce::MouseEvent& event)
{
    drag.mouseUp (event);
    if (! movedSincePress && ! event.mouseWasDraggedSinceMouseDown() && event.getNumberOfClicks() == 1)
        clicked();
}

void FloatValueSliderView::mouseDoubleClick (const juce::MouseEvent&)
{
    MainQueue::shared().post ([parameter = value] { parameter->resetToDefault(); });
}

void FloatValueSliderView::clicked()
{
    if (! mappable || environment.appState == nullptr)
        return;
    if (selected)
    {
        environment.appState->selectParameter (nullptr);
        return;
    }
    // The panel opens at the control's top-left corner in its window's coordinates.
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<float>());
    const auto windowWidth = environment.firstWindowWidth ? environment.firstWindowWidth() : std::nullopt;
    environment.appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { value }, text,
                                                                     { origin.x, origin.y }, windowWidth));
}

} // namespace qv
