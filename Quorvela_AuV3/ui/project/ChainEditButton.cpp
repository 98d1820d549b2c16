/*
 * Connects the chain menu to the save sheet and the delete confirmation, each held here while it
 * shows. The menu only calls back into this button, which opens the sheet or dialog over itself
 * and takes it down again.
 */
#include "ui/project/ChainEditButton.h"

#include "plugin/appstate/AppState.h"
#include "plugin/state/GlobalState.h"
#include "project/Chain.h"
#include "project/Track.h"
#include "ui/project/ChainSaveView.h"
#include "ui/project/ChainSettingsView.h"
#include "ui/project/ModalSheet.h"

namespace qv {

ChainEditButton::ChainEditButton (std::shared_ptr<Chain> shown, std::shared_ptr<Track> owner, ControlEnvironment controlEnvironment)
    : chain (std::move (shown)),
      track (std::move (owner)),
      environment (std::move (controlEnvironment))
{
}

// The menu and both sheets hold callbacks to this button, so they are taken down before its
// members go.
ChainEditButton::~ChainEditButton()
{
    setMenuOpen (false);
    closeSaveSheet();
    closeDeleteConfirmation();
}

ChainSettingsView* ChainEditButton::menu() const
{
    return dynamic_cast<ChainSettingsView*> (openMenu());
}

std::unique_ptr<juce::Component> ChainEditButton::makeMenu()
{
    return std::make_unique<ChainSettingsView> (track, chain, ChainSettingsView::Requests {
        [this] { promptSaveChain(); },
        [this] { showDeleteChain(); },
        [this] { setMenuOpen (false); },
    });
}

void ChainEditButton::promptSaveChain()
{
    // Stays null without an application state or global state; the save sheet then skips the
    // library reload.
    std::shared_ptr<SavedChainsManager> library;
    if (environment.appState != nullptr)
        if (const auto global = environment.appState->globalState())
            library = global->savedChainsManager();
    saving = std::make_unique<ChainSaveView> (chain, std::move (library), [this] { closeSaveSheet(); });
    saving->sheet().presentOver (*this);
    // Focus is asked for only after presenting, since JUCE gives keyboard focus only to a
    // component that is showing.
    saving->nameField().grabKeyboardFocus();
}

void ChainEditButton::closeSaveSheet()
{
    if (saving == nullptr)
        return;
    // Moving the sheet out below leaves the member null, so saveSheet() reports it gone at once
    // and a repeated call returns early.
    saving->sheet().takeDown();
    // The sheet may be closing from inside its own button: it goes once that click is over.
    juce::MessageManager::callAsync ([closing = std::shared_ptr<ChainSaveView> (std::move (saving))] {});
}

void ChainEditButton::showDeleteChain()
{
    deleting = ModalSheet::confirmation ("Delete Chain?", "", "Delete", [this] { closeDeleteConfirmation(); }, [this]
    {
        closeDeleteConfirmation();
        // The menu and this button may go with the chain's row: everything is read first.
        const auto owner = track;
        const auto removed = chain;
        setMenuOpen (false);
        owner->removeChain (*removed);
    });
    deleting->presentOver (*this);
}

void ChainEditButton::closeDeleteConfirmation()
{
    ModalSheet::close (deleting);
}

} // namespace qv
