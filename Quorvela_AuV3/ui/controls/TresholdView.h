#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/Timeline.h"
#include "ui/controls/TresholdSliderView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class EnvelopeGenerator;
enum class EnvelopeStyle : int;

// The editor of one envelope follower: an optional caption, the live threshold bar (refreshed 24
// times a second while it is showing, since the follower does not announce its level), the
// "Style" menu and, for every style but raw, the speed, attack and release sliders. Message thread.
class TresholdView : public juce::Component
{
public:
    static constexpr int refreshRate = 24;
    static constexpr int spacing = 16;
    static constexpr int rowSpacing = 8;
    static constexpr int sliderWidth = 96;

    TresholdView (std::shared_ptr<EnvelopeGenerator> envelope, std::optional<std::string> name, ControlEnvironment environment);
    ~TresholdView() override;

    // The label of the first slider for a style: "Adjust Speed" for peak, "Smoothing" for average.
    static std::string speedLabel (EnvelopeStyle style);

    TresholdSliderView& bar() noexcept { return tresholdBar; }
    DropDownMenu& styleMenu() noexcept { return menu; }
    // The speed, attack and release sliders; hidden while the style is raw.
    FloatSliderView& slider (std::size_t index) noexcept { return *sliders[index]; }
    const juce::Label* caption() const noexcept { return title.get(); }

    // One refresh of the bar from the follower, as the timer runs it.
    void refreshBar();
    bool isRefreshing() const noexcept { return refresh.isRunning(); }

    void resized() override;

private:
    void styleChanged();

    std::shared_ptr<EnvelopeGenerator> envelope;
    std::unique_ptr<juce::Label> title;
    TresholdSliderView tresholdBar;
    DropDownMenu menu;
    std::array<std::unique_ptr<FloatSliderView>, 3> sliders;
    ModelObserver observer { *this };
    Timeline refresh { *this, refreshRate, [this] { refreshBar(); } };
};

} // namespace qv
