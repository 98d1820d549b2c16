#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/ModelObserver.h"
#include "ui/panels/ProjectBottomView.h"
#include "ui/project/ProjectTopView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qv {

class AppState;
class GlobalState;
class Project;
class DrawingView;
class ProjectOverlayView;
class ProjectRightSidebarView;
class TrackListView;
class TrackOverviewView;

// The editor screen of an open project: the top bar over a row of the track list and the render
// area with the project overlay on it, over the bottom panel, which hosts the current track's
// editor (made by the factory the owner sets), with the right sidebar's add modal floating over
// everything. Full screen leaves only the render area; the track list also goes while the main
// renderer is disabled or the track manager shows, and the track overview covers the picture then;
// a mask being edited puts its drawing editor over the picture instead.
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
    void childBoundsChanged (juce::Component* child) override;

    // The background click.
    void backgroundClicked();

    // The parts, for their owner and for checks; the top bar and track list are null while left out.
    ProjectTopView* topView() const noexcept;
    // The top bar whether or not it shows.
    ProjectTopView& topBar() const noexcept { return *top; }
    TrackListView* trackList() const noexcept;
    juce::Component* renderArea() const noexcept { return render.get(); }
    juce::Component& overlay() noexcept;
    // The track overview over the picture; null while it does not show.
    TrackOverviewView* trackOverview() const noexcept;
    // The drawing editor of the mask being edited; null while none is.
    DrawingView* maskEditor() const noexcept;
    ProjectRightSidebarView& rightSidebar() noexcept { return *sidebar; }
    ProjectBottomView& bottomPanel() noexcept { return *bottom; }
    // What the bottom panel hosts for the current track; none leaves its empty strip.
    void setTrackEditorFactory (ProjectBottomView::EditorFactory factory);

private:
    void updateVisibility();

    std::shared_ptr<Project> project;
    std::shared_ptr<AppState> appState;
    std::shared_ptr<GlobalState> globalState;
    std::unique_ptr<ProjectTopView> top;
    std::unique_ptr<TrackListView> tracks;
    std::unique_ptr<juce::Component> render;
    std::unique_ptr<ProjectOverlayView> overlayArea;
    std::unique_ptr<ProjectBottomView> bottom;
    std::unique_ptr<ProjectRightSidebarView> sidebar;
    ModelObserver observer { *this };
};

} // namespace qv
