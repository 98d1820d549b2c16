#pragma once

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "platform/dispatch/Signal.h"
#include "plugin/HostAudioReceiver.h"
#include "project/ProjectFileManager.h"
#include "render/output/VideoRecorder.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AppState;
class AudioUnitModel;
class FilePanel;
class GlobalState;
class JucePainterScope;
class NotificationCenter;
class Project;
class ProjectExternalControl;

// What one plug-in instance owns for its whole life, whether or not an editor shows it: the
// notification centre, the app-wide state, the project file manager and the UI state. It keeps
// the open project connected (the UI state, the host parameters, the MIDI controller smoothing,
// the 30-second autosave) with the main renderer running on it, and lets the host's "color",
// "speed" and "master" parameters, and the fader and mods of the first eight tracks, drive the
// project without any view. A project that goes
// (closed, replaced, or the instance ending) is detached, which writes its autosave once more.
// Main thread.
class PluginInstance
{
public:
    using HostModel = Published<std::shared_ptr<AudioUnitModel>>;

    // The panel and the published host model outlive the instance. The global state is loaded
    // from its file (or made fresh; loadError says why); nothing is written. The projects' timers
    // and the file manager's work run on the main queue, which outlives the instance.
    PluginInstance (FilePanel& panel, const HostModel& hostModel, MainQueue& mainQueue = MainQueue::shared());
    // Stops any recording and the renderer, and detaches the open project.
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    const std::shared_ptr<NotificationCenter>& notifications() const noexcept { return centre; }
    const std::shared_ptr<GlobalState>& globalState() const noexcept { return global; }
    ProjectFileManager& fileManager() const noexcept { return *files; }
    // The open and save panels the instance was given.
    FilePanel& filePanel() const noexcept { return panel; }
    const std::shared_ptr<AppState>& appState() const noexcept { return uiState; }

    // Whether the package lies in one of the folders the shipped examples are found in.
    static bool isShippedExample (const std::filesystem::path& package);
    // Opens a package through the file manager; a shipped example opens untitled, so that its
    // first save asks where to go and the shipped package is never written over.
    ProjectFileManager::OpenResult openPackage (const std::filesystem::path& package);

    // The open project, as the file manager publishes it; null when none is open.
    std::shared_ptr<Project> project() const;

    // The recorder of the main renderer's output; null when the program carries none.
    VideoRecorder* videoRecorder() const noexcept;

    // Starts a clip at the shared render size and frame rate, with audio at the host's sample
    // rate (none when it is 0). The error text when it cannot start.
    Result<void, std::string> startRecording (double hostSampleRate);
    // Ends the clip: the files written, or the error text.
    Result<RecordedClip, std::string> stopRecording();
    bool isRecording() const noexcept;
    // Signals after every start and stop, so views can follow.
    [[nodiscard]] Subscription subscribeRecording (std::function<void()> slot) const { return recordingChanged.connect (std::move (slot)); }

    // Where the host's tapped first channel goes besides the analyser: while a clip records, a
    // copy reaches the recorder. It is called on the main thread.
    std::shared_ptr<HostAudioReceiver> recordingAudioInput() const noexcept;

private:
    class RecordingAudioInput;
    class AnalyserAudioInput;

    void projectChanged (const std::shared_ptr<Project>& project);
    void detachProject();
    void hostModelChanged (const std::shared_ptr<AudioUnitModel>& model);
    void linkAnalyser (const std::shared_ptr<AudioUnitModel>& model);
    void bindGlobalHook();
    void bindTrackHooks();
    void appendRecordingAudio (std::span<const float> mono);

    // First, so that the pictures of text and masks can be drawn for every project this opens.
    std::shared_ptr<JucePainterScope> painter;
    FilePanel& panel;
    MainQueue& queue;
    const HostModel& host;
    std::shared_ptr<NotificationCenter> centre;
    std::shared_ptr<GlobalState> global;
    std::unique_ptr<ProjectFileManager> files;
    std::shared_ptr<AppState> uiState;
    std::shared_ptr<RecordingAudioInput> audioInput;
    std::shared_ptr<AnalyserAudioInput> analyserInput;

    // The connected project: the renderer runs on it and the hook drives it.
    std::shared_ptr<Project> connected;
    // MIDI and Link for the connected project; made on connecting, dropped on detaching.
    std::unique_ptr<ProjectExternalControl> externalControl;
    std::vector<Subscription> hook;
    // Host fader and mods to the first eight tracks, made again whenever the track list changes.
    std::vector<Subscription> trackHooks;
    Subscription tracksWatch;
    Subscription projectWatch;
    Subscription modelWatch;
    mutable Signal<> recordingChanged;
};

} // namespace qv
