#pragma once

#include "project/Track.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/FloatValueSliderRenderView.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/ParameterMapView.h"
#include "ui/controls/VerticalValueDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class FloatValue;
enum class FaderEditPhase;

// The value bar control of a modulatable float parameter: the bar of its displayed value, with
// the mapping badge over its lower edge. Vertical drag edits it (movement / 300, clamped to 0..1),
// and for a track's fader also moves the host's fader; a double click resets it; a single click
// of a mappable slider opens its inspector panel, or closes it while selected. Highlighted while
// it is the selected parameter, selected by its caller, dragged, or being changed from a
// control. 24 high when small, 32 otherwise. Message thread.
class FloatValueSliderView : public juce::Component
{
public:
    FloatValueSliderView (std::shared_ptr<FloatValue> parameter, ControlEnvironment environment,
                          std::optional<TrackColor> trackColor, std::shared_ptr<Track> track, bool textPadding,
                          bool isSelected, std::string text, bool small, bool isMappable);
    ~FloatValueSliderView() override;

    const std::shared_ptr<FloatValue>& parameter() const noexcept { return value; }
    // The caller shows this parameter as selected.
    void setSelected (bool shouldBeSelected);
    void setText (std::string newText);

    // Whether the bar has its highlighted look now.
    bool isActive() const;
    // Set while a drag is under way: the input value at its start.
    std::optional<float> startDragValue() const noexcept { return drag.startValue(); }

    const FloatValueSliderRenderView& renderView() const noexcept { return bar; }
    const ParameterMapView& mapView() const noexcept { return map; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void dragReport (double verticalDelta);
    void dragEnded();
    // The single click: closes the panel when selected, opens it at this control otherwise;
    // nothing when the slider is not mappable.
    void clicked();

private:
    void updateActive();
    void forwardFader (FaderEditPhase phase, float faderValue);

    std::shared_ptr<FloatValue> value;
    ControlEnvironment environment;
    std::shared_ptr<Track> track;
    bool selected;
    std::string text;
    bool mappable;
    FloatValueSliderRenderView bar;
    ParameterMapView map;
    VerticalValueDrag drag;
    ModelObserver observer { *this };
};

} // namespace qv
