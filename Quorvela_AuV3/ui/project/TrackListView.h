#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class ButtonShortcutView;
class Project;
class TrackFaderView;

// The narrow panel at the left of the picture: one fader card per track of the project, in
// order, each over a small chevron, in a vertical scroll area, and "Add Track" (Ctrl-T) at its
// foot, which opens the add browser for a new track. Follows the project's track list. Message
// thread.
class TrackListView final : public juce::Component
{
public:
    static constexpr int horizontalPadding = 8;
    static constexpr int spacing = 12;
    static constexpr int panelWidth = 160 + 2 * horizontalPadding;

    // The environment carries the UI state and the project.
    explicit TrackListView (ControlEnvironment environment);
    ~TrackListView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The cards, in track order.
    std::vector<TrackFaderView*> cards() const;
    ButtonShortcutView& addTrackButton() const noexcept { return *addButton; }
    // What "Add Track" does.
    void addTrack();

private:
    class Column;
    void rebuild();

    ControlEnvironment environment;
    std::unique_ptr<Column> column;
    juce::Viewport scroller;
    std::unique_ptr<ButtonShortcutView> addButton;
    Subscription tracksWatch;
};

} // namespace qv
