#pragma once

#include "online/APIState.h"
#include "ui/controls/ModelObserver.h"
#include "ui/controls/Timeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

// The overlay over the whole view while the online service is loading: a translucent dark layer
// with "Fetching data...", a spinning indicator and a "Close" button that only hides it. While the
// state is not loading it draws nothing and lets every click through. Lay it over everything, at
// the size of the view. Message thread.
class LoadingAPIView : public juce::Component
{
public:
    static constexpr int stackSpacing = 16;
    static constexpr int indicatorSize = 24;
    // Turns of the indicator a second.
    static constexpr int spinRate = 30;

    explicit LoadingAPIView (APIState& state);
    ~LoadingAPIView() override;

    // Whether the overlay is showing its content (the state is loading).
    bool isCovering() const noexcept;
    // Whether the indicator's animation timer runs (only while covering and on screen).
    bool isSpinning() const noexcept { return spinner.isRunning(); }
    juce::Button& closeButton() noexcept;
    // Where the title, the indicator and the button sit, for the current size.
    juce::Rectangle<int> titleBounds() const;
    juce::Rectangle<int> indicatorBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class CloseButton;

    void stateChanged();
    int stackHeight() const;

    APIState& state;
    std::unique_ptr<CloseButton> close;
    ModelObserver observer { *this };
    Timeline spinner { *this, spinRate, [this] { repaint (indicatorBounds()); }, [this] { return isCovering(); } };
};

} // namespace qv
