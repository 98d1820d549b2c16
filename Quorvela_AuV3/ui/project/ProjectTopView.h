#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class AppState;
class ButtonImage;
class GlobalState;
class LinkBPMView;
class MediaPlayer;
class MediaPlayerControlView;
class ModSourceView;
class Project;
class StyledButton;
struct ControlEnvironment;

// The one-row strip at the top of the project editor. Left: close, settings, "Save",
// "Duplicate...", "New", "Open...", "Record", the project's name, then, while the project has
// tracks, the macro strip with the Link tempo, taking the free width. Middle: the media player's
// transport while it plays its file. Right:
// the audio configuration (lit while the project's media player has an audio source), full screen
// and the track manager (both absent while the main renderer is disabled) and a new external
// screen. The file and window actions are its owner's; the panes and modes it sets on the UI
// state itself. Message thread.
class ProjectTopView final : public juce::Component
{
public:
    static constexpr int height = 40;
    static constexpr int padding = 8;

    // What the owner does for the bar's file and window buttons.
    struct Actions
    {
        std::function<void()> close;
        std::function<void()> settings;
        std::function<void()> save;
        std::function<void()> duplicate;
        std::function<void()> newProject;
        std::function<void()> open;
        std::function<void()> record;
        std::function<void()> externalScreen;
    };

    ProjectTopView (std::shared_ptr<Project> project, std::shared_ptr<AppState> appState,
                    std::shared_ptr<GlobalState> globalState, const ControlEnvironment& environment, Actions actions);
    ~ProjectTopView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setProjectName (const juce::String& name);
    void setRecording (bool isRecording);

    // The symbol buttons by symbol name ("chevron.left", "music.note", ...); null when absent.
    ButtonImage* symbolButton (const std::string& image) const;
    // A text button by its text; null when absent.
    StyledButton* textButton (const std::string& text) const;
    LinkBPMView& tempoControl() const noexcept;
    // The macro strip; it shows while the project has tracks.
    ModSourceView& macroStrip() const noexcept { return *macros; }
    juce::String recordButtonText() const;

    // The media player's transport bar, or none; it shows after the macro strip while the player
    // plays its clip (the source is the audio file).
    void setTransport (std::unique_ptr<MediaPlayerControlView> bar, MediaPlayer* player);
    MediaPlayerControlView* transportBar() const noexcept { return transport.get(); }

    // The track-manager button: closes the track manager when it shows, opens it otherwise.
    void toggleTrackManager();

private:
    void update();

    std::shared_ptr<Project> project;
    std::shared_ptr<AppState> appState;
    std::shared_ptr<GlobalState> globalState;
    std::vector<std::unique_ptr<StyledButton>> leftButtons;
    std::vector<std::unique_ptr<ButtonImage>> rightButtons;
    StyledButton* recordButton = nullptr;
    std::unique_ptr<ModSourceView> macros;
    std::unique_ptr<MediaPlayerControlView> transport;
    Subscription sourceWatch;
    juce::Label name;
    ModelObserver observer { *this };
};

} // namespace qv
