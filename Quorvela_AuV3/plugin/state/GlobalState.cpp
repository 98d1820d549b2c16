/*
 * Builds the managers one plug-in instance keeps for its life, wires them to each other and writes
 * the persisted settings to disk. Creation runs in two steps: the constructor makes and links the
 * managers, then connectManagers hands out weak references to the finished state. Changes to the
 * presets, a logout and the MIDI module's saver all end in save, which encodes the whole state to
 * text before it touches the file. Answers from the online service come back through a weakly held
 * callback into setGlobalData, which feeds both the published value and the update manager.
 */
#include "plugin/state/GlobalState.h"

#include "audio/DSPProcessor.h"
#include "control/LinkManager.h"
#include "control/MIDIModule.h"
#include "library/AddItemsManager.h"
#include "library/GiphyManager.h"
#include "library/ISFSourceManager.h"
#include "library/LocalSourceManager.h"
#include "library/PexelsManager.h"
#include "library/SavedTracksManager.h"
#include "online/APIManager.h"
#include "online/AuthAPI.h"
#include "online/ChainAPI.h"
#include "online/GlobalDataFetch.h"
#include "online/PayloadGlobalData.h"
#include "online/UpdateManager.h"
#include "platform/Console.h"
#include "platform/coding/EncodingError.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/RenderQueue.h"
#include "platform/files/AppFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/secrets/SecretStore.h"
#include "platform/settings/AppSettings.h"
#include "plugin/state/MouseManager.h"
#include "plugin/state/SavedManagerRecords.h"
#include "plugin/state/ShaderLibrarySetup.h"
#include "project/Chain.h"
#include "project/SavedChainsManager.h"
#include "render/loop/RenderManager.h"
#include "render/loop/RenderSettings.h"
#include "render/output/FrameReadbackOutput.h"
#include "render/output/FrameShareSink.h"
#include "render/output/VideoRecorder.h"
#include "render/output/VideoRecorderSink.h"
#include "render/renderer/ChainPreview.h"
#include "render/renderer/ISFRenderer.h"
#include "sources/generated/scene/SceneSources.h"
#include "sources/video/VideoSources.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qv {

SerialQueue& GlobalState::renderQueue()
{
    // The qualifier matters: without it the name would find this member function first and the
    // call would recurse without end.
    return qv::renderQueue();
}

namespace {

constexpr const char* stateFileName = "globalState.json";
constexpr const char* saveFailedLine = "[GLOBALSTATE] Failed to save";

} // namespace

std::filesystem::path GlobalState::file()
{
    return AppFolders::applicationSupport() / stateFileName;
}

// In the order the managers depend on each other: the update state first, then the renderers and
// the render loop they subscribe to, the records of the managers kept only as records last.
ISFSourceManager::Setup shaderLibrarySetup()
{
    // Taken once, so both addresses come from the same reading of the settings.
    const auto current = AppSettings::current();
    return { current.shaderSiteBaseURL, current.shaderImageHostURL, nullptr, &MainQueue::shared() };
}

// Members are initialised in the order the header declares them, whatever the order of this list,
// so the two must be kept in step. A decoded argument that is not null is moved in; a null one
// means a fresh manager. The frame output stays null here and is made in the body, because its
// sinks need the finished settings and recorder.
GlobalState::GlobalState (PassKey, std::shared_ptr<RenderSettings> decodedSettings, std::shared_ptr<MIDIModule> decodedMidiModule,
                          std::shared_ptr<ISFSourceManager> decodedShaderLibrary)
    : updates (std::make_shared<UpdateManager> ([] { return AppSettings::current().updatePublicKey; })),
      mainRenderer (std::make_shared<ISFRenderer>()),
      recorder (std::make_shared<VideoRecorder>()),
      preview (std::make_shared<ChainPreview>()),
      serviceClient (std::make_shared<APIManager> (AppSettings::current().onlineServiceBaseURL)),
      account (std::make_shared<AuthAPI> (MainQueue::shared(), secretStore())),
      sharedChains (std::make_shared<ChainAPI> (MainQueue::shared())),
      savedChains (std::make_shared<SavedChainsManager>()),
      remoteData (std::make_unique<Published<std::optional<PayloadGlobalData>>>()),
      // Decoded settings have set the shared size and rate already; fresh ones set them now.
      settings (decodedSettings != nullptr ? std::move (decodedSettings) : std::make_shared<RenderSettings>()),
      renderLoop (std::make_shared<RenderManager>()),
      analyser (std::make_shared<DSPProcessor>()),
      records (std::make_unique<SavedManagerRecords> (SavedManagerRecords::fresh())),
      midi (decodedMidiModule != nullptr ? std::move (decodedMidiModule) : MIDIModule::create()),
      link (LinkManager::create()),
      shaderLibrary (decodedShaderLibrary != nullptr ? std::move (decodedShaderLibrary) : ISFSourceManager::create (shaderLibrarySetup())),
      savedTracks (std::make_shared<SavedTracksManager>()),
      gifSearch (GiphyManager::create (std::make_shared<const GiphyAPIClient> (AppSettings::current().gifServiceAPIKey,
                                                                               AppSettings::current().gifServiceBaseURL))),
      stockVideos (PexelsManager::create (std::make_shared<const PexelsAPIClient> (AppSettings::current().stockVideoAPIKey,
                                                                                  AppSettings::current().stockVideoBaseURL))),
      localFiles (LocalSourceManager::create()),
      addItems (std::make_shared<AddItemsManager>()),
      mouse (std::make_shared<MouseManager>())
{
    mainRenderer->setBeatSource (link);
    account->link (serviceClient);
    sharedChains->link (serviceClient);
    // Every project the state opens reads its video layers as sources that play, and its 3-D
    // scenes as scenes that render.
    installVideoSources();
    installSceneSources();
    // This pointer refers to the nested settings object but shares ownership of the whole
    // RenderSettings, so the sink can go on reading it after the state has released its own
    // reference.
    const std::shared_ptr<const SyphonSettings> frameSharing (settings, &settings->syphonSettings());
    frameOutput = std::make_shared<FrameReadbackOutput> (std::vector<std::shared_ptr<FrameSink>> {
        std::make_shared<FrameShareSink> (frameSharing), std::make_shared<VideoRecorderSink> (recorder) });
    mainRenderer->setFrameOutput (frameOutput);
}

GlobalState::~GlobalState()
{
    // The renderer may outlive the state; it stops feeding this state's outputs now.
    if (mainRenderer != nullptr)
    {
        mainRenderer->setFrameOutput (nullptr);
        // The Link session goes with the state, not with a renderer that outlives it.
        mainRenderer->setBeatSource (nullptr);
    }
}

void GlobalState::connectManagers()
{
    // Held weakly because the state owns the module: a strong reference kept in the module's saver
    // would close a cycle, and the state would never be destroyed. Once the state is gone the
    // saver reports false.
    midi->setSaver ([weak = weak_from_this()]
    {
        const auto state = weak.lock();
        return state != nullptr && state->save();
    });
    // Refers to the Link session alone, not to the state; a tempo that arrives after the session
    // has ended is dropped.
    midi->setTempoSetter ([weak = std::weak_ptr<LinkManager> (link)] (double bpm)
    {
        if (const auto session = weak.lock())
            session->setTempo (bpm);
    });
}

std::shared_ptr<GlobalState> GlobalState::create()
{
    // The shared pointer must exist before the managers are connected: inside the constructor
    // weak_from_this is still empty, and the saver would never reach the state.
    auto state = std::make_shared<GlobalState> (PassKey {});
    state->connectManagers();
    consoleLine ("DID INIT GLOBALSTATE");
    return state;
}

bool GlobalState::save()
{
    if (saveRefused)
    {
        consoleLine (saveFailedLine);
        consoleLine ("The unreadable " + file().string() + " could not be kept aside, so it is not replaced.");
        return false;
    }

    // Resolved once, so the path printed and the path written agree even if the environment
    // changes in between.
    const auto location = file();
    std::string text;
    try
    {
        // The complete text is built in memory first, so a failed encode returns before the file
        // is touched. Only EncodingError is turned into false here; another exception type passes
        // on to the caller.
        text = encode();
    }
    catch (const EncodingError& error)
    {
        consoleLine (saveFailedLine);
        consoleLine (error.describe());
        return false;
    }

    consoleLine ("File " + location.string());
    try
    {
        writeFileAtomically (location, text);
    }
    catch (const FileError& error)
    {
        consoleLine (saveFailedLine);
        consoleLine (error.what());
        return false;
    }
    return true;
}

const Published<std::optional<PayloadGlobalData>>& GlobalState::globalData() const noexcept
{
    return *remoteData;
}

void GlobalState::setGlobalData (std::optional<PayloadGlobalData> data)
{
    // Passed without a move because the next line still needs the value; only that last use may
    // move it.
    remoteData->set (data);
    updates->updateData = std::move (data);
}

void GlobalState::fetchGlobalData()
{
    qv::fetchGlobalData (serviceClient, MainQueue::shared(), [weak = weak_from_this()] (std::optional<PayloadGlobalData> data) {
        if (const auto state = weak.lock())
            state->setGlobalData (std::move (data));
    });
}

void GlobalState::startOnlineSession()
{
    // Comes before the renewal and does not depend on being online. The result of the save is not
    // consulted, so the renewal goes ahead either way.
    if (account->tokenCameFromFile())
        save();
    if (serviceClient->isOnline())
        account->refresh (false);
}

void GlobalState::loadChainFeed()
{
    sharedChains->loadFeed();
}

void GlobalState::logout()
{
    // Must precede the save, which would otherwise write the session that is being ended.
    account->logout();
    save();
}

void GlobalState::setSavedPresets (std::vector<std::shared_ptr<Chain>> newPresets)
{
    // Checked before anything is assigned: a list of a chain, a null and another chain throws, the
    // presets stay as they were and no file is written. An empty list passes and clears the
    // presets.
    if (std::ranges::any_of (newPresets, [] (const auto& chain) { return chain == nullptr; }))
        throw std::invalid_argument ("A saved preset cannot be null.");
    presets = std::move (newPresets);
    save();
}

void GlobalState::setUiUpdateInterval (double seconds)
{
    // NaN and the infinities have no JSON number form, so they are turned away before they can
    // reach the member. Unlike the presets, a new interval does not trigger a save; it waits for
    // the next one.
    if (! std::isfinite (seconds))
        throw std::invalid_argument ("The UI update interval must be a finite number of seconds.");
    interfaceInterval = seconds;
}

} // namespace qv
