/*
 * Builds the parts of the project screen once and afterwards only shows, hides and places them.
 * Full screen, the right pane and the flag that skips the default render are observed on shared
 * state, and a change to one of them runs updateVisibility(), which ends in resized(), where
 * hidden parts give up their space to the picture. Clicks on the view or the render area pass
 * through mouseUp() to backgroundClicked(), which only writes to the app state; the new layout
 * then comes from the observers.
 */
#include "ui/project/ProjectView.h"

#include "platform/Console.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "render/loop/SharedRenderSettings.h"
#include "ui/controls/Theme.h"
#include "ui/project/ProjectOverlayView.h"
#include "ui/project/ProjectRightSidebarView.h"
#include "ui/project/TrackListView.h"

namespace qv {

ProjectView::ProjectView (std::shared_ptr<Project> shown, std::shared_ptr<AppState> state, std::shared_ptr<GlobalState> global,
                          ControlEnvironment environment, ProjectTopView::Actions actions, std::unique_ptr<juce::Component> renderArea)
    : project (std::move (shown)),
      appState (std::move (state)),
      globalState (std::move (global)),
      render (std::move (renderArea))
{
    // Being opaque obliges paint() to cover the whole area, which its black fill does.
    setOpaque (true);
    top = std::make_unique<ProjectTopView> (project, appState, globalState, environment, std::move (actions));
    addChildComponent (*top);
    tracks = std::make_unique<TrackListView> (environment);
    addChildComponent (*tracks);
    // With the main renderer disabled the area stays empty.
    if (render == nullptr)
        render = std::make_unique<juce::Component>();
    addAndMakeVisible (*render);
    // Clicks on the picture count as background clicks.
    render->addMouseListener (this, false);
    // The overlay's content lies over the picture; where it shows nothing, clicks go through.
    overlayArea = std::make_unique<ProjectOverlayView> (appState, globalState, environment, []
    {
        const auto size = sharedRenderSize();
        return juce::Point<double> (size.width, size.height);
    });
    addAndMakeVisible (*overlayArea);
    bottom = std::make_unique<ProjectBottomView> (appState);
    addChildComponent (*bottom);
    sidebar = std::make_unique<ProjectRightSidebarView> (appState);
    addAndMakeVisible (*sidebar);

    // These values decide what shows, so one function works out the whole result whichever of them
    // changed.
    observer.observe (appState->isFullscreen(), [this] { updateVisibility(); });
    observer.observe (appState->rightPane(), [this] { updateVisibility(); });
    observer.observe (globalState->skipDefaultRender, [this] { updateVisibility(); });
    // The top bar, track list and bottom panel were added hidden, and this first run is what can
    // show them.
    updateVisibility();

    if (project->tracks().get().empty())
        appState->setRightPane (AppState::RightPane::add (AddTarget { AddTarget::NewTrack {} }));
}

ProjectView::~ProjectView()
{
    // The render area holds a plain pointer to this view as its listener, so it is taken off while
    // both still exist.
    render->removeMouseListener (this);
}

ProjectTopView* ProjectView::topView() const noexcept
{
    return top->isVisible() ? top.get() : nullptr;
}

TrackListView* ProjectView::trackList() const noexcept
{
    return tracks->isVisible() ? tracks.get() : nullptr;
}

juce::Component& ProjectView::overlay() noexcept
{
    return *overlayArea;
}

TrackOverviewView* ProjectView::trackOverview() const noexcept
{
    return overlayArea->trackOverview();
}

DrawingView* ProjectView::maskEditor() const noexcept
{
    return overlayArea->drawingEditor();
}

void ProjectView::updateVisibility()
{
    const bool fullscreen = appState->isFullscreen().get();
    const auto& pane = appState->rightPane().get();
    const bool managesTracks = pane.has_value() && std::holds_alternative<AppState::RightPane::ManageTracks> (pane->pane);
    top->setVisible (! fullscreen);
    // With ManageTracks in the right pane and full screen off, for example, the top bar and bottom
    // panel stay and only the list goes.
    tracks->setVisible (! fullscreen && ! globalState->skipDefaultRender.get() && ! managesTracks);
    bottom->setVisible (! fullscreen);
    // Showing or hiding a child does not change this view's own bounds, so JUCE would not lay out
    // again by itself.
    resized();
}

void ProjectView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ProjectView::resized()
{
    // The order of the cuts matters: the bars take the full width first, then the list takes its
    // width from the row left between them. In a view 800 high with a bottom panel asking for 300,
    // that row is 800 - 40 - 300 = 460 high.
    auto area = getLocalBounds();
    if (top->isVisible())
        top->setBounds (area.removeFromTop (ProjectTopView::height));
    // The bottom panel takes the height its content asks for.
    if (bottom->isVisible())
        bottom->setBounds (area.removeFromBottom (bottom->preferredHeight()));
    if (tracks->isVisible())
        tracks->setBounds (area.removeFromLeft (TrackListView::panelWidth));
    render->setBounds (area);
    overlayArea->setBounds (area);
    sidebar->setBounds (getLocalBounds());
}

void ProjectView::setTrackEditorFactory (ProjectBottomView::EditorFactory factory)
{
    bottom->setEditorFactory (std::move (factory));
    resized();
}

// Laying out can resize the panel and so lead back here; the second pass sets equal bounds, for
// which JUCE sends no further callback.
void ProjectView::childBoundsChanged (juce::Component* child)
{
    // The bottom panel's height follows the editor it hosts; a layout that changes nothing ends here.
    if (child == bottom.get())
        resized();
}

void ProjectView::mouseUp (const juce::MouseEvent& event)
{
    // A drag does not count, and neither does the second release of a double click, so a double
    // click closes one thing and not two.
    if (event.mouseWasClicked() && event.getNumberOfClicks() == 1
        && (event.eventComponent == this || event.eventComponent == render.get()))
        backgroundClicked();
}

void ProjectView::backgroundClicked()
{
    // While this holds, none of the steps below runs, the pane and full screen included.
    if (appState->disableParamReset())
        return;
    // Each step returns, so with a parameter selected and a pane open in full screen it takes
    // three effective clicks to get back to the plain screen.
    if (appState->selectedParameter().get() != nullptr)
    {
        // Selecting through the state also guards the next clicks for the guard time.
        appState->selectParameter (nullptr);
        consoleLine ("Tapped with selected Param");
        return;
    }
    if (appState->rightPane().get().has_value())
    {
        appState->setRightPane (std::nullopt);
        consoleLine ("Tapped with selected Right Panel");
        return;
    }
    if (appState->isFullscreen().get())
        appState->setFullscreen (false);
}

} // namespace qv
