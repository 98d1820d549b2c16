#pragma once

#include "ui/controls/ControlEnvironment.h"
#include "ui/project/MenuButton.h"

#include <memory>
#include <string>

namespace qv {

class ModalSheet;
class Track;
class TrackSettingsView;

// The track menu: an ellipsis that opens and closes the track settings in a pop-over. Their
// "Delete Track" raises the confirmation "Delete Track?" ("Removing Track with <n> chains."),
// whose "Delete" (also Return) shows the main bottom pane, makes the first track current,
// removes this track and closes the menu; "Cancel" (also Escape) only closes the menu. Message
// thread.
class EditTrackChainSettingsView final : public MenuButton
{
public:
    EditTrackChainSettingsView (std::shared_ptr<Track> track, ControlEnvironment environment);
    ~EditTrackChainSettingsView() override;

    // "Removing Track with <n> chains.", with no singular form.
    static std::string deleteMessage (std::size_t chainCount);

    void showDelete();
    void deleteTrack();

    TrackSettingsView* settings() const;
    ModalSheet* deleteConfirmation() const noexcept { return confirming.get(); }

private:
    std::unique_ptr<juce::Component> makeMenu() override;
    void closeConfirmation();

    std::shared_ptr<Track> track;
    ControlEnvironment environment;
    std::unique_ptr<ModalSheet> confirming;
};

} // namespace qv
