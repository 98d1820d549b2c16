#pragma once

#include "platform/dispatch/Signal.h"
#include "ui/root/UnsavedChangesPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class AppearanceWatcher;
class LinkBPMView;
class PluginInstance;
class Project;
class ProjectView;
class LoadingAPIView;
class QuorvelaLookAndFeel;
class RenderViewComponent;
class UpdateManagerView;
class WindowManager;

// The editor's content, a view onto a plug-in instance and its external screens. With a project open: the
// project editor (its top bar with close, save, duplicate, new, open, record, the Link tempo and the
// window buttons; the track list; the main render view, or an empty area while the main renderer
// is disabled). With none: a start
// placeholder with the new and open actions and the shipped examples, over which the update
// screens offer a new version or say the running one is no longer supported. Messages (a global state
// that could not be loaded, a failed open, save or recording) show in a banner until dismissed; a
// finished recording shows in a playback view over everything. Close, New, Open and the examples close
// the open project only after asking, when it holds unsaved work, whether to save it first.
// Each time the view comes on screen it asks the online service for its global data (the
// version check) and installs the mouse monitors its drag-to-adjust controls rely on; when it goes,
// it removes them and gives back a pointer a drag still holds. Message thread.
class QuorvelaRootView final : public juce::Component
{
public:
    // The height of the message banner.
    static constexpr int bannerHeight = 36;

    // The sample rate is the host's, read when a recording starts.
    QuorvelaRootView (PluginInstance& instance, WindowManager& screens, std::function<double()> sampleRate);
    ~QuorvelaRootView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The handlers, as the buttons call them.
    void closeClicked();
    void duplicateClicked();
    void newClicked();
    void openClicked();
    void saveClicked();
    void externalScreenClicked();
    void settingsClicked();
    void recordClicked();
    void exampleClicked (const std::string& title);
    void dismissMessage();

    // Runs proceed once the open project may be closed: at once when none is open or it holds no
    // unsaved work, else after the unsaved-changes prompt's answer. "Discard" closes the project
    // and goes on; "Save" saves it (through the save panel when it was never saved), closes it and
    // goes on only when the package was written; "Cancel", a cancelled panel or a failed write
    // leave it open and do not go on. While the prompt shows, further requests are dropped.
    void askBeforeClosing (std::function<void()> proceed);

    // What shows, for checks.
    bool showsEditor() const noexcept { return editorShown; }
    // The project editor; null with no project.
    ProjectView* projectView() const noexcept { return editor.get(); }
    // The main render view; null with no project, or while the main renderer is disabled.
    RenderViewComponent* renderView() const noexcept;
    // The banner's text; empty when none shows.
    juce::String message() const;
    juce::Component* playbackView() const noexcept { return playback.get(); }
    // The online service's loading overlay; null when the program has no service client.
    LoadingAPIView* loadingOverlay() const noexcept { return loading.get(); }
    // The update screens of the start placeholder; null while a project shows.
    UpdateManagerView* updateScreens() const noexcept;
    // How the update screens open an address (the desktop's default handler unless set).
    void setURLOpener (std::function<void (const std::string&)> opener);
    // The titles of the example buttons the start placeholder offers.
    std::vector<std::string> exampleTitles() const;
    juce::String projectName() const;
    // The top bar's Link tempo control; null with no project.
    LinkBPMView* tempoControl() const noexcept;
    juce::String recordButtonText() const;
    // The unsaved-changes prompt while it shows; null otherwise.
    UnsavedChangesPrompt* unsavedChangesPrompt() const noexcept { return prompt.get(); }

private:
    class StartPlaceholder;
    class MessageBanner;

    // The set-up that needs a window, each time the view comes on screen.
    void appeared();
    void promptAnswered (UnsavedChangesPrompt::Choice choice, const std::function<void()>& proceed);
    // Hides the prompt now and destroys it from the message loop, outside its buttons' callbacks.
    void closePrompt();

    void rebuild();
    void showMessage (const juce::String& text);
    void showPlayback (std::optional<std::filesystem::path> video, std::optional<std::filesystem::path> audio);
    void updateTopBar();

    PluginInstance& pluginInstance;
    WindowManager& externalScreens;
    std::function<double()> hostSampleRate;
    std::unique_ptr<QuorvelaLookAndFeel> look;

    std::unique_ptr<ProjectView> editor;
    std::unique_ptr<StartPlaceholder> placeholder;
    std::unique_ptr<MessageBanner> banner;
    std::unique_ptr<juce::Component> playback;
    // Over the editor while it asks about unsaved work; the project it asks about.
    std::unique_ptr<UnsavedChangesPrompt> prompt;
    std::unique_ptr<UnsavedChangesPrompt> closedPrompt;
    std::weak_ptr<Project> promptProject;
    // Over everything while the online service works on a request.
    std::unique_ptr<LoadingAPIView> loading;
    RenderViewComponent* mainView = nullptr;
    bool editorShown = false;

    std::shared_ptr<Project> shownProject;
    Subscription projectWatch;
    Subscription saveInfoWatch;
    Subscription skipRenderWatch;
    Subscription recordingWatch;
    std::unique_ptr<AppearanceWatcher> appearance;
    std::function<void (const std::string&)> urlOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelaRootView)
};

} // namespace qv
