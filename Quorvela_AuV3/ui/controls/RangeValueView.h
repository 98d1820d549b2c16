#pragma once

#include "ui/controls/BoolView.h"
#include "ui/controls/ColorOffsetView.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/FloatKnobView.h"
#include "ui/controls/HorizontalValueView.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/RangeAdjustValueView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Timeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class MinMaxValue;

// The editor of a value's range stage. Three modes, switched by the buttons at the bottom:
// "Min / Max" (the offset slider and the output range bar), "Treshold" (the threshold window bar
// over the smoothed input) and "Utilities" (smoothing with its rise and fall knobs, inversion).
// The live bars poll the render side while the editor shows: the range bars 12 times a second,
// the output bar 16 times. Message thread.
class RangeValueView : public juce::Component
{
public:
    enum class EditMode
    {
        minMax,
        treshold,
        utils
    };

    struct ModeInfo
    {
        EditMode mode;
        std::string_view title;
    };
    static constexpr std::array<ModeInfo, 3> modes { {
        { EditMode::minMax, "Min / Max" },
        { EditMode::treshold, "Treshold" },
        { EditMode::utils, "Utilities" },
    } };

    static constexpr int rangeRefreshRate = 12;
    static constexpr int outputRefreshRate = 16;
    static constexpr int padding = 16;
    static constexpr int spacing = 8;
    static constexpr int outputHeight = 8;

    // The name and the three hide flags are the caller's; the layout is the same whatever they hold.
    RangeValueView (std::shared_ptr<MinMaxValue> minMax, std::optional<std::string> name, bool hideMinMax,
                    bool hideTreshold, bool hideInput, ControlEnvironment environment);
    ~RangeValueView() override;

    EditMode editMode() const noexcept { return mode; }
    void setEditMode (EditMode newMode);

    // The threshold bar's input level: the smoothed input, mirrored while inversion is on.
    static float tresholdInput (float smoothedInput, bool inverted) noexcept;

    RangeAdjustValueView& minMaxBar() noexcept { return minMaxRange; }
    RangeAdjustValueView& tresholdBar() noexcept { return tresholdRange; }
    ColorOffsetView& offset() noexcept { return offsetView; }
    HorizontalValueView& outputBar() noexcept { return output; }
    StyledButton& modeButton (EditMode forMode) noexcept { return *buttons[static_cast<std::size_t> (forMode)]; }
    BoolView& smoothSwitch() noexcept { return smooth; }
    BoolView& invertSwitch() noexcept { return invert; }
    FloatKnobView& riseKnob() noexcept { return rise; }
    FloatKnobView& fallKnob() noexcept { return fall; }

    // One poll of the range bars and of the output bar, as their timers run them.
    void refreshRanges();
    void refreshOutput();
    bool isPolling() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void layoutModes();

    std::shared_ptr<MinMaxValue> minMax;
    EditMode mode = EditMode::minMax;
    ColorOffsetView offsetView;
    RangeAdjustValueView minMaxRange;
    RangeAdjustValueView tresholdRange;
    BoolView smooth;
    FloatKnobView rise;
    FloatKnobView fall;
    BoolView invert;
    HorizontalValueView output;
    std::array<std::unique_ptr<StyledButton>, 3> buttons;
    ModelObserver observer { *this };
    Timeline rangePoll { *this, rangeRefreshRate, [this] { refreshRanges(); } };
    Timeline outputPoll { *this, outputRefreshRate, [this] { refreshOutput(); } };
};

} // namespace qv
