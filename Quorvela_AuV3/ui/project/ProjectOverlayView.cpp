/*
 * Keeps either a drawing editor or a track overview over the picture, or nothing. A change of the
 * mask being edited, the right pane or the skipDefaultRender flag leads to update, which works out
 * afresh what should show, creates or drops the child views and lays them out.
 */
#include "ui/project/ProjectOverlayView.h"

#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "ui/project/DrawingView.h"
#include "ui/project/TrackOverviewView.h"

namespace qv {

ProjectOverlayView::ProjectOverlayView (std::shared_ptr<AppState> state, std::shared_ptr<GlobalState> global,
                                        ControlEnvironment controlEnvironment, std::function<juce::Point<double>()> size)
    : appState (std::move (state)), globalState (std::move (global)), environment (std::move (controlEnvironment)), renderSize (std::move (size))
{
    // Where it shows nothing, clicks reach the picture below.
    setInterceptsMouseClicks (false, true);
    observer.observe (appState->editingMask(), [this] { update(); });
    observer.observe (appState->rightPane(), [this] { update(); });
    observer.observe (globalState->skipDefaultRender, [this] { update(); });
    update();
}

ProjectOverlayView::~ProjectOverlayView() = default;

void ProjectOverlayView::update()
{
    const auto& mask = appState->editingMask().get();
    const auto& pane = appState->rightPane().get();
    const bool managesTracks = pane.has_value() && std::holds_alternative<AppState::RightPane::ManageTracks> (pane->pane);
    // A mask being edited rules the overview out, so the two do not show together even with the
    // track manager open.
    const bool showsOverview = mask == nullptr && (managesTracks || globalState->skipDefaultRender.get());

    if (mask == nullptr)
        drawing.reset();
    else if (drawing == nullptr || drawing->mask() != mask)
    {
        // Built anew for a different mask; the same mask keeps its editor.
        drawing = std::make_unique<DrawingView> (mask, appState, renderSize);
        addAndMakeVisible (*drawing);
    }
    if (! showsOverview)
        overview.reset();
    else if (overview == nullptr)
    {
        overview = std::make_unique<TrackOverviewView> (environment);
        addAndMakeVisible (*overview);
    }
    // A new child needs bounds although this view's own size has not changed, so JUCE would not
    // call resized by itself.
    resized();
}

void ProjectOverlayView::resized()
{
    if (overview != nullptr)
        overview->setBounds (getLocalBounds());
    if (drawing != nullptr)
        drawing->setBounds (getLocalBounds());
}

} // namespace qv
