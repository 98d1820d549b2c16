#pragma once

#include "platform/dispatch/Debouncer.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/FloatSliderView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <string>

namespace qv {

class LinkManager;

// The compact tempo control: a small slider over 20 to 300 BPM, labelled "BPM (%.2f)" with the
// session tempo. It follows the session, highlighted until 0.15 s after the last change of a
// burst, and sets the session tempo when the person drags it. A move that comes from the session
// is never written back, so a peer's tempo is not replaced by its rounded slider position.
// Message thread.
class LinkBPMView final : public juce::Component
{
public:
    static constexpr int preferredWidth = 120;
    static constexpr std::chrono::milliseconds highlightTime { 150 };

    LinkBPMView (std::shared_ptr<LinkManager> link, const ControlEnvironment& environment);
    ~LinkBPMView() override;

    // The slider position of a tempo: (bpm - 20) / 280, the difference in double, the division
    // in float.
    static float positionFor (double bpm) noexcept;
    // The tempo of a slider position: position * 280 + 20.
    static double tempoFor (float position) noexcept;
    // "BPM (%.2f)" of the tempo.
    static std::string labelFor (double bpm);

    float position() const noexcept { return sliderPosition.get(); }
    const std::string& label() const noexcept { return bpmString; }
    bool isHighlighted() const noexcept { return didChange; }
    FloatSliderView& slider() noexcept { return bar; }

    void resized() override;

private:
    void sessionTempoChanged (double bpm);
    void dragged (float position);

    std::shared_ptr<LinkManager> linkKit;
    Published<float> sliderPosition;
    std::string bpmString;
    bool didChange = false;
    FloatSliderView bar;
    Debouncer highlightReset;
    Subscription tempoWatch;
};

} // namespace qv
