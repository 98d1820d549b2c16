/*
 * Drives a parameter's value bar and mapping badge from one drag, and mirrors the gesture to the
 * host's fader when the slider has a track. Drag writes go to the parameter, and the bar follows
 * the displayed value through its own observer. The highlight is worked out from current state in
 * isActive(), so whatever may affect it ends in a call to updateActive(). The app's selected
 * parameter and the flag set by the caller are separate, and either one lights the bar.
 */
#include "ui/controls/FloatValueSliderView.h"

#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "ui/controls/StaticSliderView.h"
#include "values/FloatValue.h"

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
      drag (environment.pointerHider, 1.0f,
            { .read = [this] { return value->inputValue(); },
              .write = [this] (float next)
              {
                  value->setValueFromControl (next);
                  forwardFader (FaderEditPhase::value, next);
              },
              // The host's fader is touched before the start value is taken, and released at
              // the value the drag left.
              .beginning = [this] { forwardFader (FaderEditPhase::begin, value->inputValue()); },
              .began = [this] { updateActive(); },
              .ending = [this] { forwardFader (FaderEditPhase::end, value->inputValue()); },
              .ended = [this] { updateActive(); },
              .clicked = [this] { clicked(); } })
{
    jassert (value != nullptr && environment.appState != nullptr);
    addAndMakeVisible (bar);
    addAndMakeVisible (map);
    observer.observe (*value, [this] { updateActive(); });
    if (environment.appState != nullptr)
        observer.observe (environment.appState->selectedParameter(), [this] { updateActive(); });
    // The bar was built inactive, so a parameter that is already selected gets its highlight here.
    updateActive();
    setSize (160, StaticSliderView::heightFor (small));
}

// Members are destroyed in reverse order, so the observer and the drag, whose callbacks use this,
// go before the bar and the badge.
FloatValueSliderView::~FloatValueSliderView() = default;

void FloatValueSliderView::setSelected (bool shouldBeSelected)
{
    // Stored before updateActive(), which reads it through isActive(). Clearing it may leave the
    // bar lit, since the app's selection, a drag or didChange() can still hold the highlight.
    selected = shouldBeSelected;
    map.setSelected (shouldBeSelected);
    updateActive();
}

void FloatValueSliderView::setText (std::string newText)
{
    // Kept here as well as in the bar, because clicked() passes it on when it selects the
    // parameter. It is copied first, as the next line moves newText away.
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
    // The start value exists only during a drag, which is why the drag calls updateActive() both
    // when it has begun and when it has ended.
    return selected || drag.startValue().has_value() || value->didChange();
}

void FloatValueSliderView::updateActive()
{
    bar.setActive (isActive());
}

void FloatValueSliderView::resized()
{
    // Both fill the whole control; the badge was added second and so is drawn over the bar.
    bar.setBounds (getLocalBounds());
    map.setBounds (getLocalBounds());
}

// The phases arrive as begin, then value for each write, then end. A drag from 0.5 whose reports
// add up to 30 upward sends begin with 0.5, a last value of 0.5 + 30 / 300 = 0.6, and end with the
// input value held then.
void FloatValueSliderView::forwardFader (FaderEditPhase phase, float faderValue)
{
    // A slider given its track is that track's fader, mappable or not (the track list's card
    // fader is not): its gestures reach the host's fader of the track.
    if (track != nullptr && environment.project != nullptr)
        environment.project->forwardFaderEdit (track.get(), phase, faderValue);
}

void FloatValueSliderView::dragReport (double verticalDelta)
{
    drag.report (verticalDelta);
}

void FloatValueSliderView::dragEnded()
{
    drag.end();
}

void FloatValueSliderView::mouseDown (const juce::MouseEvent& event)
{
    drag.mouseDown (event);
}

void FloatValueSliderView::mouseDrag (const juce::MouseEvent& event)
{
    drag.mouseDrag (event);
}

void FloatValueSliderView::mouseUp (const juce::MouseEvent& event)
{
    drag.mouseUp (event);
}

void FloatValueSliderView::mouseDoubleClick (const juce::MouseEvent&)
{
    // The task holds the shared pointer and not this, so it does not depend on the slider still
    // existing.
    MainQueue::shared().post ([parameter = value] { parameter->resetToDefault(); });
}

void FloatValueSliderView::clicked()
{
    if (! mappable || environment.appState == nullptr)
        return;
    // The caller's flag decides here, not isActive(): a bar lit for another reason goes on to
    // select its parameter.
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
