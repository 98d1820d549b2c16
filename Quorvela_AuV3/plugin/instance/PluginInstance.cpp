#include "plugin/instance/PluginInstance.h"

#include "audio/DSPProcessor.h"
#include "control/MIDIModule.h"
#include "control/ProjectExternalControl.h"
#include "control/QuorvelaOSCServer.h"
#include "platform/dispatch/NotificationCenter.h"
#include "platform/juce/JucePainter.h"
#include "plugin/AudioUnitModel.h"
#include "plugin/appstate/AppState.h"
#include "plugin/state/ExampleProjects.h"
#include "plugin/state/GlobalState.h"
#include "plugin/state/SavedManagerRecords.h"
#include "project/Project.h"
#include "project/ProjectFileManager.h"
#include "project/Track.h"
#include "values/FloatValue.h"
#include "render/loop/RenderSettings.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/output/VideoRecorder.h"
#include "render/renderer/ISFRenderer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// The host's global parameters run from 0 to 100; the project takes 0 to 1.
constexpr float hostScale = 100.0f;

} // namespace

// Hands a copy of each tapped block to the recorder while a clip records. Main thread.
class PluginInstance::RecordingAudioInput final : public HostAudioReceiver
{
public:
    explicit RecordingAudioInput (PluginInstance& owner) : instance (owner) {}

    void receiveHostAudio (std::span<const std::byte> samples, float) override
    {
        if (! instance.isRecording())
            return;
        // The bytes carry no alignment promise: copy them into floats.
        mono.resize (samples.size() / sizeof (float));
        std::memcpy (mono.data(), samples.data(), mono.size() * sizeof (float));
        instance.appendRecordingAudio (mono);
    }

private:
    PluginInstance& instance;
    std::vector<float> mono;
};

// Hands the host's tapped first channel to the instance's analyser.
class PluginInstance::AnalyserAudioInput final : public HostAudioReceiver
{
public:
    explicit AnalyserAudioInput (std::weak_ptr<DSPProcessor> processor) : analyser (std::move (processor)) {}

    void receiveHostAudio (std::span<const std::byte> samples, float sampleRate) override
    {
        if (const auto processor = analyser.lock())
            processor->receiveHostAudio (samples, sampleRate);
    }

private:
    std::weak_ptr<DSPProcessor> analyser;
};

PluginInstance::PluginInstance (FilePanel& filePanelToUse, const HostModel& hostModel, MainQueue& mainQueue)
    : painter (JucePainterScope::acquire()),
      panel (filePanelToUse),
      queue (mainQueue),
      host (hostModel),
      centre (std::make_shared<NotificationCenter>()),
      global (GlobalState::load()),
      files (std::make_unique<ProjectFileManager> (filePanelToUse, centre, &mainQueue)),
      uiState (std::make_shared<AppState> (mainQueue)),
      audioInput (std::make_shared<RecordingAudioInput> (*this)),
      analyserInput (std::make_shared<AnalyserAudioInput> (global->dspProcessor()))
{
    uiState->setGlobalState (global);
    global->startOnlineSession();
    global->midiModule()->observe (*centre);
    // The OSC echo input listens once a value first follows an echo channel.
    QuorvelaOSCServer::startOnFirstRead();

    projectWatch = files->project().subscribe ([this] (const std::shared_ptr<Project>& project) { projectChanged (project); });
    modelWatch = host.subscribe ([this] (const std::shared_ptr<AudioUnitModel>& model) { hostModelChanged (model); });
    linkAnalyser (host.get());
    projectChanged (files->project().get());
}

PluginInstance::~PluginInstance()
{
    projectWatch = {};
    modelWatch = {};
    if (isRecording())
        (void) stopRecording();
    // The instance going closes its project: the last autosave is written before it empties.
    detachProject();
}

std::shared_ptr<HostAudioReceiver> PluginInstance::recordingAudioInput() const noexcept
{
    return audioInput;
}

bool PluginInstance::isShippedExample (const std::filesystem::path& package)
{
    std::error_code error;
    const auto folder = std::filesystem::weakly_canonical (std::filesystem::absolute (package, error).parent_path(), error);
    if (error)
        return false;
    for (const auto& exampleFolder : ExampleProjects::searchFolders())
    {
        std::error_code exampleError;
        if (std::filesystem::equivalent (folder, exampleFolder, exampleError))
            return true;
    }
    return false;
}

ProjectFileManager::OpenResult PluginInstance::openPackage (const std::filesystem::path& package)
{
    auto result = files->openProject (package);
    if (! result || ! isShippedExample (package))
        return result;
    const auto forget = [] (const std::shared_ptr<Project>& project)
    {
        if (project != nullptr)
            project->setSaveInfo (std::nullopt);
    };
    const auto project = files->project().get();
    forget (project);
    // An open project takes the example's tracks and save location over on the main queue:
    // forget the location once more after that.
    queue.post ([forget, weakProject = std::weak_ptr<Project> (project)] { forget (weakProject.lock()); });
    return result;
}

std::shared_ptr<Project> PluginInstance::project() const
{
    return files->project().get();
}

void PluginInstance::projectChanged (const std::shared_ptr<Project>& project)
{
    if (project != connected)
        detachProject();
    if (project == nullptr)
        return;

    project->attachNotifications (centre);
    if (project != connected)
    {
        connected = project;
        global->renderer()->start (project, uiState, global->renderManager(), global->dspProcessor());
    }
    // Also when the same project is announced again with new content: its tracks take the
    // smoothing, the first becomes current and the autosave timer starts from the beginning.
    project->connect (uiState, host.get(), global->midiModule()->controllerSmoothing().get(), global->dspProcessor());
    externalControl.reset();
    externalControl = std::make_unique<ProjectExternalControl> (project, global->midiModule(), global->linkKit());
    bindGlobalHook();
}

void PluginInstance::detachProject()
{
    hook.clear();
    tracksWatch = {};
    trackHooks.clear();
    externalControl.reset();
    if (connected == nullptr)
        return;
    global->renderer()->stop();
    // Detaching clears the project, which writes its autosave once more first.
    std::exchange (connected, nullptr)->detach();
}

void PluginInstance::linkAnalyser (const std::shared_ptr<AudioUnitModel>& model)
{
    // The host's audio reaches the analyser through the model from now on. The standalone app
    // runs the plug-in on its own devices: there the media player may play files as well.
    global->dspProcessor()->setIsAuv3 (model != nullptr && ! juce::JUCEApplicationBase::isStandaloneApp());
    if (model != nullptr)
        model->setDspProcessor (analyserInput);
}

void PluginInstance::hostModelChanged (const std::shared_ptr<AudioUnitModel>& model)
{
    linkAnalyser (model);
    if (connected != nullptr)
        connected->attachAudioUnitModel (model);
    bindGlobalHook();
}

void PluginInstance::bindGlobalHook()
{
    hook.clear();
    const auto model = host.get();
    if (connected == nullptr || model == nullptr)
        return;

    // Held weakly: the hook must not keep a closed project alive.
    const std::weak_ptr<Project> weakProject = connected;
    const auto follow = [&] (std::string_view identifier, void (*apply) (Project&, float))
    {
        const auto parameter = model->globalParameter (identifier);
        if (parameter == nullptr)
            return;
        // Only changes act: the value the parameter has now waits until it next changes.
        hook.push_back (parameter->subscribe ([weakProject, apply] (const float& value)
        {
            if (! std::isfinite (value))
                return;
            if (const auto project = weakProject.lock())
                apply (*project, value / hostScale);
        }));
    };

    follow ("color", [] (Project& project, float value) { project.modSources().color().setValue (value); });
    follow ("speed", [] (Project& project, float value) { project.clock().speed().set (value); });
    follow ("master", [] (Project& project, float value) { project.setMasterOutput (value); });

    tracksWatch = connected->tracks().subscribe ([this] (const auto&) { bindTrackHooks(); });
    bindTrackHooks();
}

void PluginInstance::bindTrackHooks()
{
    trackHooks.clear();
    const auto model = host.get();
    if (connected == nullptr || model == nullptr)
        return;

    const auto faders = model->faderParameters();
    const auto mods1 = model->mod1Parameters();
    const auto mods2 = model->mod2Parameters();
    const auto mods3 = model->mod3Parameters();
    const auto& tracks = connected->tracks().get();
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto at = [i] (const auto& list) { return i < list.size() ? list[i] : nullptr; };
        const std::array parameters { at (faders), at (mods1), at (mods2), at (mods3) };
        // A track follows the host only with all four of its parameters there.
        if (std::any_of (parameters.begin(), parameters.end(), [] (const auto& each) { return each == nullptr; }))
            continue;

        // Held weakly: a removed track is not kept alive, and its values are looked up at each change.
        const std::weak_ptr<Track> weakTrack = tracks[i];
        using Pick = FloatValue& (*) (Track&);
        const std::array<Pick, 4> values {
            [] (Track& track) -> FloatValue& { return track.fader(); },
            [] (Track& track) -> FloatValue& { return track.mod1(); },
            [] (Track& track) -> FloatValue& { return track.mod2(); },
            [] (Track& track) -> FloatValue& { return track.mod3(); },
        };
        for (std::size_t control = 0; control < parameters.size(); ++control)
        {
            // Only changes act: the host value present now waits until it next changes.
            trackHooks.push_back (parameters[control]->subscribe ([weakTrack, pick = values[control]] (const float& value)
            {
                if (! std::isfinite (value))
                    return;
                if (const auto track = weakTrack.lock())
                    pick (*track).setValueFromControl (value / hostScale);
            }));
        }
    }
}

//==============================================================================
// Recording goes through the global state's recorder, at the shared render size and rate.

VideoRecorder* PluginInstance::videoRecorder() const noexcept
{
    return global->videoRecorder().get();
}

Result<void, std::string> PluginInstance::startRecording (double hostSampleRate)
{
    auto* recorder = videoRecorder();
    const auto size = sharedRenderSize();
    const auto fps = static_cast<int> (std::lround (framesPerSecond (sharedFPS())));
    const auto sampleRate = std::isfinite (hostSampleRate) && hostSampleRate > 0.0 ? hostSampleRate : 0.0;
    auto started = recorder->startRecording (static_cast<int> (std::lround (size.width)), static_cast<int> (std::lround (size.height)),
                                             fps, global->renderSettings().recordQuality().get(), sampleRate);
    recordingChanged.emit();
    return started;
}

Result<RecordedClip, std::string> PluginInstance::stopRecording()
{
    auto* recorder = videoRecorder();
    auto result = recorder->stopRecording();
    recordingChanged.emit();
    return result;
}

bool PluginInstance::isRecording() const noexcept
{
    return videoRecorder()->isRecording();
}

void PluginInstance::appendRecordingAudio (std::span<const float> mono)
{
    videoRecorder()->appendAudio (mono);
}

} // namespace qv
