#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qv {

class AppState;
class DrawingView;
class GlobalState;
class TrackOverviewView;

// What lies over the picture, the first that holds: the drawing editor of the mask being edited;
// the track overview while the track manager shows or the window does not draw the project;
// otherwise nothing, and clicks go through to the picture. Follows the UI and global state.
// Message thread.
class ProjectOverlayView final : public juce::Component
{
public:
    // The render size in pixels, which the drawing editor maps the mask to.
    ProjectOverlayView (std::shared_ptr<AppState> appState, std::shared_ptr<GlobalState> globalState, ControlEnvironment environment,
                        std::function<juce::Point<double>()> renderSize);
    ~ProjectOverlayView() override;

    TrackOverviewView* trackOverview() const noexcept { return overview.get(); }
    DrawingView* drawingEditor() const noexcept { return drawing.get(); }

    void resized() override;

private:
    void update();

    std::shared_ptr<AppState> appState;
    std::shared_ptr<GlobalState> globalState;
    ControlEnvironment environment;
    std::function<juce::Point<double>()> renderSize;
    std::unique_ptr<TrackOverviewView> overview;
    std::unique_ptr<DrawingView> drawing;
    ModelObserver observer { *this };
};

} // namespace qv
