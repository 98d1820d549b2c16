/*
 * Puts a track's settings in a pop-over menu and carries out the track's deletion. makeMenu()
 * supplies the settings with a callback into showDelete(), which raises a confirmation sheet; its
 * first action closes the sheet and the menu, its second runs deleteTrack(). That step closes both
 * too, then works through the app state and the project, either of which may be null.
 */
#include "ui/project/EditTrackChainSettingsView.h"

#include "plugin/appstate/AppState.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/project/ModalSheet.h"
#include "ui/project/TrackSettingsView.h"

#include <algorithm>

namespace qv {

EditTrackChainSettingsView::EditTrackChainSettingsView (std::shared_ptr<Track> shown, ControlEnvironment controlEnvironment)
    : track (std::move (shown)),
      environment (std::move (controlEnvironment))
{
}

EditTrackChainSettingsView::~EditTrackChainSettingsView()
{
    // The settings and the sheet were given callbacks that capture this view, so both are closed
    // before its members go.
    setMenuOpen (false);
    closeConfirmation();
}

std::string EditTrackChainSettingsView::deleteMessage (std::size_t chainCount)
{
    return "Removing Track with " + std::to_string (chainCount) + " chains.";
}

TrackSettingsView* EditTrackChainSettingsView::settings() const
{
    // Null when openMenu() gives nothing, or a component of another type.
    return dynamic_cast<TrackSettingsView*> (openMenu());
}

std::unique_ptr<juce::Component> EditTrackChainSettingsView::makeMenu()
{
    return std::make_unique<TrackSettingsView> (track, [this] { showDelete(); });
}

void EditTrackChainSettingsView::showDelete()
{
    confirming = ModalSheet::confirmation ("Delete Track?", deleteMessage (track->modules().get().size()), "Delete",
                                           [this]
                                           {
                                               closeConfirmation();
                                               setMenuOpen (false);
                                           },
                                           [this] { deleteTrack(); });
    confirming->presentOver (*this);
}

void EditTrackChainSettingsView::closeConfirmation()
{
    ModalSheet::close (confirming);
}

void EditTrackChainSettingsView::deleteTrack()
{
    closeConfirmation();
    // This view goes with the track's card: what the steps need is held here first.
    const auto removed = track;
    const auto appState = environment.appState;
    const auto project = environment.project;
    setMenuOpen (false);
    if (appState != nullptr)
        appState->setBottomPane (AppState::BottomPane::main);
    if (project == nullptr)
        return;
    const auto& tracks = project->tracks().get();
    if (appState != nullptr)
        appState->setCurrentTrack (tracks.empty() ? nullptr : tracks.front());
    // The list is searched by id, so a track that has already left the project, or a second call,
    // removes nothing.
    if (std::any_of (tracks.begin(), tracks.end(), [&removed] (const auto& each) { return each->id() == removed->id(); }))
        project->removeTrack (*removed);
}

} // namespace qv
