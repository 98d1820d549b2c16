#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class AppState;
class Chain;
class FloatValueSliderView;
class Track;

// One track's fader card: the name of its active chain ("(Empty)" without one), the track's fader
// labelled with its name in its colour, and a row with a small slider for each mod the track's
// items use. Dragging the fader moves the host's fader of the track as one gesture; a click
// anywhere on the card makes its track current, and the current track's card is lit. The fader
// flashes white when the track's active chain changes. Message thread.
class TrackFaderView final : public juce::Component, private juce::Timer
{
public:
    static constexpr int width = 160;
    static constexpr int padding = 4;
    static constexpr int spacing = 4;
    static constexpr int titleHeight = 14;
    static constexpr double flashRise = 0.12;
    static constexpr double flashFall = 0.12;

    // The environment carries the UI state and the project the card's fader forwards to.
    TrackFaderView (std::shared_ptr<Track> track, ControlEnvironment environment, bool hideMods);
    ~TrackFaderView() override;

    // The height the card's content needs.
    int preferredHeight() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    // A press on the card or any control on it selects the track.
    void mouseDown (const juce::MouseEvent& event) override;

    const std::shared_ptr<Track>& track() const noexcept { return shownTrack; }
    bool isCurrent() const;
    // "(Empty)" or the active chain's name.
    juce::String chainTitle() const;
    FloatValueSliderView& fader() const noexcept { return *faderSlider; }
    // The mod sliders shown, in order.
    std::vector<FloatValueSliderView*> modSliders() const;
    // The white over the fader now, 0 to 0.6.
    float flashOpacity() const;

private:
    void timerCallback() override;
    void rebuildMods();
    void activeChainMayHaveChanged();
    void updateSelection();

    std::shared_ptr<Track> shownTrack;
    ControlEnvironment environment;
    bool hideMods;
    std::unique_ptr<FloatValueSliderView> faderSlider;
    std::vector<std::unique_ptr<FloatValueSliderView>> mods;
    std::weak_ptr<Chain> seenActive;
    bool hadActive = false;
    double flashStart = -1.0;
    ModelObserver observer { *this };
    Subscription modulesWatch;
};

} // namespace qv
