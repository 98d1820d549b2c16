#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"
#include "ui/project/ProjectTopView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class GlobalState;
class Project;
class TrackListView;
class TrackOverviewView;

// The editor screen of an open project: the top bar over a row of the track list and the render
// area with the project overlay on it, over the bottom panel. Full screen leaves only the render
// area; the track list also goes while the main renderer is disabled or the track manager shows,
// and the track overview covers the picture then.
// A click on the background closes one thing at a time: the selected parameter, then the right
// pane, then full screen. An empty project opens with the add browser for a new track. The
// project's connection to the running system belongs to the instance, not to this view. Message
// thread.
class ProjectView final : public juce::Component
{
public:
    // The render area is the main render view, or null while the main renderer is disabled.
    ProjectView (std::shared_ptr<Project> project, std::shared_ptr<AppState> appState, std::shared_ptr<GlobalState> globalState,
                 ControlEnvironment environment, ProjectTopView::Actions actions, std::unique_ptr<juce::Component> renderArea);
    ~ProjectView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

    // The background click.
    void backgroundClicked();

    // The parts, for their owner and for checks; the top bar and track list are null while left out.
    ProjectTopView* topView() const noexcept;
    // The top bar whether or not it shows.
    ProjectTopView& topBar() const noexcept { return *top; }
    TrackListView* trackList() const noexcept;
    juce::Component* renderArea() const noexcept { return render.get(); }
    juce::Component& overlay() noexcept { return overlayArea; }
    // The track overview over the picture; null while it does not show.
    TrackOverviewView* trackOverview() const noexcept { return overview.get(); }
    juce::Component& bottomPanel() noexcept { return bottomArea; }

private:
    void updateVisibility();

    std::shared_ptr<Project> project;
    std::shared_ptr<AppState> appState;
    std::shared_ptr<GlobalState> globalState;
    std::unique_ptr<ProjectTopView> top;
    std::unique_ptr<TrackListView> tracks;
    std::unique_ptr<juce::Component> render;
    std::unique_ptr<TrackOverviewView> overview;
    ControlEnvironment controls;
    juce::Component overlayArea;
    juce::Component bottomArea;
    ModelObserver observer { *this };
};

} // namespace qv
