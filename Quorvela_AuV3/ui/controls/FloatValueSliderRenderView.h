#pragma once

#include "project/Track.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/StaticSliderView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace qv {

class FloatValue;

// The value bar of the value a parameter displays. It follows only the displayed value, so
// per-frame publications redraw just this bar, and only when the bar drawn changes by its
// equality (size and padding alone never redraw it). Takes no mouse input. Message thread.
class FloatValueSliderRenderView : public juce::Component
{
public:
    FloatValueSliderRenderView (std::shared_ptr<FloatValue> parameter, std::string text, bool isActive, bool textPadding,
                                bool small, std::optional<TrackColor> trackColor);

    // Each returns whether the bar was redrawn.
    bool setText (std::string newText);
    bool setActive (bool isActive);
    bool setTextPadding (bool textPadding);
    bool setSmall (bool small);
    bool setTrackColor (std::optional<TrackColor> trackColor);

    const StaticSliderView& bar() const noexcept { return barView; }

    void resized() override;

private:
    bool show (StaticSliderView::Look look);

    std::shared_ptr<FloatValue> parameter;
    StaticSliderView barView;
    ModelObserver observer { *this };
};

} // namespace qv
