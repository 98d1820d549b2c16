#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/project/MenuButton.h"

#include <memory>

namespace qv {

class Chain;
class ChainSaveView;
class ChainSettingsView;
class ModalSheet;
class Track;

// The ellipsis beside the shown chain of a track's chain list: it opens and closes the chain menu
// in a pop-over and shows what the menu asks for: the "Save Chain" sheet, or the "Delete Chain?"
// confirmation whose "Delete" removes the chain from the track and closes the menu. Message
// thread.
class ChainEditButton final : public MenuButton
{
public:
    ChainEditButton (std::shared_ptr<Chain> chain, std::shared_ptr<Track> track, ControlEnvironment environment);
    ~ChainEditButton() override;

    void promptSaveChain();
    void showDeleteChain();

    // What shows now; null while it does not.
    ChainSettingsView* menu() const;
    ChainSaveView* saveSheet() const noexcept { return saving.get(); }
    ModalSheet* deleteConfirmation() const noexcept { return deleting.get(); }

private:
    std::unique_ptr<juce::Component> makeMenu() override;
    void closeSaveSheet();
    void closeDeleteConfirmation();

    std::shared_ptr<Chain> chain;
    std::shared_ptr<Track> track;
    ControlEnvironment environment;
    std::unique_ptr<ChainSaveView> saving;
    std::unique_ptr<ModalSheet> deleting;
};

} // namespace qv
