#pragma once

#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"
#include "ui/controls/ControlEnvironment.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/controls/StyledButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qv {

class FilePanel;
class GlobalState;
class MediaPlayer;
class Project;

// The media player's transport bar, one row at most 300 wide: an "Open..." button (when asked
// for) that imports an audio file as the clip, the position slider showing the time stamp, and
// play/stop. The slider follows the player's progress except while the person holds it, and
// seeks where it is let go. Holds the project, and with it the player, for its life. Message thread.
class MediaPlayerControlView final : public juce::Component
{
public:
    static constexpr int maximumWidth = 300;

    // The panel and the global state (saved after a file is opened) outlive the view.
    MediaPlayerControlView (std::shared_ptr<Project> project, FilePanel& panel, std::shared_ptr<GlobalState> globalState,
                            bool showAudioSelector, const ControlEnvironment& environment);
    ~MediaPlayerControlView() override;

    // The handlers, as the buttons and the slider call them.
    // Pauses, shows the open panel for one audio file and imports the chosen one, then saves the
    // global state; cancelling only pauses.
    void openClicked();
    void playOrStopClicked();
    void positionAction (FloatSliderView::Action action);

    // What shows, for checks.
    float progress() const noexcept { return position.get(); }
    bool isDragging() const noexcept { return dragging; }
    StyledButton* openButton() const noexcept { return open.get(); }
    StyledButton& playButton() noexcept { return play; }
    FloatSliderView& positionSlider() noexcept { return slider; }

    void resized() override;

private:
    // The slider takes the player's progress while nobody holds it and something plays.
    void synchroniseProgress();
    void refresh();

    std::shared_ptr<Project> owner;
    MediaPlayer& player;
    FilePanel& filePanel;
    std::weak_ptr<GlobalState> global;
    Published<float> position { 0.0f };
    bool dragging = false;
    std::unique_ptr<StyledButton> open;
    FloatSliderView slider;
    StyledButton play;
    Subscription progressWatch, timestampWatch, clipWatch, playerWatch;
    juce::WeakReference<MediaPlayerControlView>::Master masterReference;
    friend class juce::WeakReference<MediaPlayerControlView>;
};

} // namespace qv
