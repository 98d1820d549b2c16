#pragma once

#include "platform/dispatch/Published.h"
#include "platform/dispatch/SerialQueue.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class APIManager;
class AuthAPI;
class ChainAPI;
class SavedChainsManager;
class AddItemsManager;
class Chain;
class ChainPreview;
class DSPProcessor;
class FrameReadbackOutput;
class GiphyManager;
class LocalSourceManager;
class PexelsManager;
class ISFSourceManager;
class ISFRenderer;
class LinkManager;
class MIDIModule;
class MouseManager;
class RenderManager;
class RenderSettings;
class SavedTracksManager;
class UpdateManager;
class VideoRecorder;
struct PayloadGlobalData;
struct SavedManagerRecords;

// The app-wide state of one plug-in instance: it owns the long-lived managers (the main renderer
// with its recorder and frame output, the chain preview, the render loop, the render settings,
// the online service client, the update state), keeps the app-wide settings and writes them to
// globalState.json. The instance belongs to the main thread: it is made, changed, saved and
// destroyed there. Held by std::shared_ptr, made with create, decode or load.
class GlobalState final : public std::enable_shared_from_this<GlobalState>
{
public:
    // The one render queue of the process (the dispatch layer's), under the name the views know.
    static SerialQueue& renderQueue();

    //==============================================================================
    // Process-wide constants.

    struct Colour
    {
        double red, green, blue, opacity;
    };

    // The tint of the project editor and its controls, in sRGB.
    static constexpr Colour accentColor { 202.0 / 255.0, 54.0 / 255.0, 5.0 / 255.0, 1.0 };
    // Seconds of the ease-in-out animation of every animated state change.
    static constexpr double animationDuration = 0.2;

    // <application support>/globalState.json, resolved from the environment now.
    static std::filesystem::path file();

    // The example projects shipped with the program, in the order the start screen lists them.
    // The raw value (the enumerator's name) is the JSON form.
    enum class Example
    {
        base,
        vjSet2,
        sequencers,
        sequencerDance,
        audio,
        audio2,
        audio3,
        lfoSync,
        feedback,
        feedback2,
        geometric,
        pointCloud
    };

    struct ExampleCase
    {
        Example example;
        std::string_view rawValue;
        std::string_view title;
    };

    static constexpr std::array<ExampleCase, 12> examples { {
        { Example::base,           "base",           "VJ Set" },
        { Example::vjSet2,         "vjSet2",         "VJ Set 2" },
        { Example::sequencers,     "sequencers",     "Sequencer" },
        { Example::sequencerDance, "sequencerDance", "Sequencer 2" },
        { Example::audio,          "audio",          "Audio Reactive" },
        { Example::audio2,         "audio2",         "Audio Reactive 2" },
        { Example::audio3,         "audio3",         "Audio Reactive 3" },
        { Example::lfoSync,        "lfoSync",        "Synced LFOs" },
        { Example::feedback,       "feedback",       "Feedback 1" },
        { Example::feedback2,      "feedback2",      "Feedback 2" },
        { Example::geometric,      "geometric",      "Geometric" },
        { Example::pointCloud,     "pointCloud",     "3D Point Cloud" },
    } };

    static std::string_view title (Example example) noexcept;
    // The shipped project "<title>.qvl" in the program's example-projects folder, or none when
    // the program carries no such file.
    static std::optional<std::filesystem::path> url (Example example);

    //==============================================================================
    // Making a state writes nothing: the file is written by the first save, which comes when
    // something saved changes.

    // A fresh state; prints "DID INIT GLOBALSTATE".
    static std::shared_ptr<GlobalState> create();

    // The state a globalState.json text describes. Throws DecodingError: the text's own error
    // when it is no JSON, else "Wrong type for GlobalState" after printing the underlying error
    // and "GLOBALSTATE DECODE ERROR". Nothing is saved when it throws.
    static std::shared_ptr<GlobalState> decode (std::string_view text);

    // What the instance opens: the state decoded from file(), or a fresh one when there is no
    // file or it cannot be read or decoded. A file that cannot be used is renamed at once to
    // "globalState (unreadable <UTC date and time>).json" beside it, so nothing in it is lost
    // when a later save writes a fresh file, and the fresh state's loadError says why and where
    // it went. When it cannot be moved either, it stays in place and that fresh state never
    // saves over it. Reading a usable file, or finding none, writes nothing.
    static std::shared_ptr<GlobalState> load();

    ~GlobalState();

    GlobalState (const GlobalState&) = delete;
    GlobalState& operator= (const GlobalState&) = delete;

    //==============================================================================
    // Saving.

    // The pretty-printed JSON of the persisted settings. Throws EncodingError.
    std::string encode() const;

    // Encodes and replaces file() atomically. A failure to encode or write is printed with
    // "[GLOBALSTATE] Failed to save" and leaves the previous file as it was, as does a state that
    // must not replace an unusable file it could not move aside; returns whether the file was
    // written.
    bool save();

    // Why the file that load() found could not be used, and where it was kept; none when it
    // loaded or there was no file.
    const std::optional<std::string>& loadError() const noexcept { return fileLoadError; }

    //==============================================================================
    // The managers.

    const std::shared_ptr<UpdateManager>& updateManager() const noexcept { return updates; }
    const std::shared_ptr<ISFRenderer>& renderer() const noexcept { return mainRenderer; }
    const std::shared_ptr<ChainPreview>& chainPreview() const noexcept { return preview; }
    // The online service client over the service base-URL setting (empty: online features off).
    const std::shared_ptr<APIManager>& quorvelaAPI() const noexcept { return serviceClient; }
    // The account session, saved as "auth_a_p_i" (its token kept in the secret store, never in
    // the file) and linked to the service client. Never null.
    const std::shared_ptr<AuthAPI>& authAPI() const noexcept { return account; }
    // The shared-chain feed, linked to the service client; loaded when the window first appears.
    // Not saved.
    const std::shared_ptr<ChainAPI>& chainAPI() const noexcept { return sharedChains; }
    // The user's saved chains (the chains folder), which the chain explorer shows and changes.
    const std::shared_ptr<SavedChainsManager>& savedChainsManager() const noexcept { return savedChains; }
    const std::shared_ptr<RenderManager>& renderManager() const noexcept { return renderLoop; }
    // The instance's audio analyser, saved as "dsp_processor": made fresh, or decoded from the
    // file (a fresh one when that entry is absent or does not decode). Never null.
    const std::shared_ptr<DSPProcessor>& dspProcessor() const noexcept { return analyser; }
    // The MIDI module, saved as "midi_module"; a learn or clear of its mappings saves the state.
    const std::shared_ptr<MIDIModule>& midiModule() const noexcept { return midi; }
    // The Link session, disabled until a project is shown; the main renderer's beat source.
    const std::shared_ptr<LinkManager>& linkKit() const noexcept { return link; }
    // The add browser's shader library, saved as "isf_a_p_i": made fresh, or decoded from the
    // file (a fresh one when that entry is absent or no object). Never null.
    const std::shared_ptr<ISFSourceManager>& isfAPI() const noexcept { return shaderLibrary; }
    // The add browser's GIF search over the GIF service's key and address settings (empty: it
    // asks nothing). Not saved.
    const std::shared_ptr<GiphyManager>& gifManager() const noexcept { return gifSearch; }
    // The add browser's stock videos over the stock-video service's key and address settings
    // (empty: it asks nothing); its favourites are files of their own. Not saved.
    const std::shared_ptr<PexelsManager>& pexelsAPI() const noexcept { return stockVideos; }
    // The add browser's local files: the files picked with "Browse File(s)"; read from
    // "local_manager" when the file has one (a malformed one makes the file unusable), never written.
    const std::shared_ptr<LocalSourceManager>& localManager() const noexcept { return localFiles; }
    // The add browser's saved tracks and the state it keeps between showings; neither is saved.
    const std::shared_ptr<SavedTracksManager>& savedTracksManager() const noexcept { return savedTracks; }
    const std::shared_ptr<AddItemsManager>& addItemsManager() const noexcept { return addItems; }
    // The mouse state the drag-to-adjust controls of the instance's windows share.
    const std::shared_ptr<MouseManager>& mouseManager() const noexcept { return mouse; }
    // The recorder of the main renderer's output, made with the state; it makes the
    // "recordings" folder when a recording starts.
    const std::shared_ptr<VideoRecorder>& videoRecorder() const noexcept { return recorder; }

    // The output format and the frame output switch, saved as "render_settings". The settings
    // window reads and changes it on the message thread.
    RenderSettings& renderSettings() noexcept { return *settings; }
    const RenderSettings& renderSettings() const noexcept { return *settings; }

    //==============================================================================
    // Settings and shared data.

    // "Disable Main Renderer": the project view shows an empty area in place of the main
    // render view. Not saved.
    Published<bool> skipDefaultRender { false };

    // The service's global data: none until the first fetch answers. Not saved.
    const Published<std::optional<PayloadGlobalData>>& globalData() const noexcept;
    // Stores the data, then hands the same value to the update manager.
    void setGlobalData (std::optional<PayloadGlobalData> data);

    // Asks the online service for its global data and assigns the answer on the main queue. With
    // no service base URL it asks nothing; a failed request leaves the data as it was.
    void fetchGlobalData();

    // What the instance does once per start: a token read from an older file is written out of
    // the file at once, and, with a service configured, the session token is renewed in the
    // background (an error answer of the service signs out, no answer keeps the session).
    void startOnlineSession();

    // Signs out and saves the cleared session at once.
    void logout();

    // Loads the shared-chain feed once (nothing without a service).
    void loadChainFeed();

    // The user's saved chain presets. Setting them saves the file at once.
    const Published<std::vector<std::shared_ptr<Chain>>>& savedPresets() const noexcept { return presets; }
    // Throws std::invalid_argument for a null chain, which could never be written.
    void setSavedPresets (std::vector<std::shared_ptr<Chain>> newPresets);

    // Seconds; edited in the rendering settings and saved. Nothing else reads it.
    double uiUpdateInterval() const noexcept { return interfaceInterval; }
    // Throws std::invalid_argument for a value that is not finite.
    void setUiUpdateInterval (double seconds);

    // Set only from the file.
    bool hasAddedExample() const noexcept { return addedExample; }
    const std::vector<Example>& addedExamples() const noexcept { return examplesAdded; }

    // The saved form of the managers as read from the file (MIDI, account, shader site, local
    // files): their owners' members are written over them, so members of a later version are
    // kept; the local files are only ever kept.
    const SavedManagerRecords& managerRecords() const noexcept { return *records; }

private:
    struct PassKey
    {
    };

public:
    // Builds the managers and settings of a fresh state, unsaved, with the given decoded render
    // settings in place of fresh ones. Use create, decode or load. The main renderer's frame
    // output feeds frame sharing and the recorder from one read-back.
    explicit GlobalState (PassKey, std::shared_ptr<RenderSettings> decodedSettings = nullptr,
                          std::shared_ptr<MIDIModule> decodedMidiModule = nullptr,
                          std::shared_ptr<ISFSourceManager> decodedShaderLibrary = nullptr);

private:
    // Lets the managers that save the state on their own changes reach it (held weakly).
    void connectManagers();

    // A fresh state with the given load error; it never saves when saves are refused.
    static std::shared_ptr<GlobalState> createAfterFailedLoad (std::string loadError, bool refuseSaves);

    // Kept in declaration order of creation.
    std::shared_ptr<UpdateManager> updates;
    std::shared_ptr<ISFRenderer> mainRenderer;
    std::shared_ptr<VideoRecorder> recorder;
    std::shared_ptr<ChainPreview> preview;
    std::shared_ptr<APIManager> serviceClient;
    std::shared_ptr<AuthAPI> account;
    std::shared_ptr<ChainAPI> sharedChains;
    std::shared_ptr<SavedChainsManager> savedChains;
    std::unique_ptr<Published<std::optional<PayloadGlobalData>>> remoteData;
    // Shared with the frame output's frame-share sink, which may outlive the state on the render queue.
    std::shared_ptr<RenderSettings> settings;
    std::shared_ptr<FrameReadbackOutput> frameOutput;
    Published<std::vector<std::shared_ptr<Chain>>> presets;
    double interfaceInterval = 0.125;
    std::shared_ptr<RenderManager> renderLoop;
    std::shared_ptr<DSPProcessor> analyser;
    bool addedExample = false;
    std::vector<Example> examplesAdded;
    std::unique_ptr<SavedManagerRecords> records;
    std::shared_ptr<MIDIModule> midi;
    std::shared_ptr<LinkManager> link;
    std::shared_ptr<ISFSourceManager> shaderLibrary;
    std::shared_ptr<SavedTracksManager> savedTracks;
    std::shared_ptr<GiphyManager> gifSearch;
    std::shared_ptr<PexelsManager> stockVideos;
    std::shared_ptr<LocalSourceManager> localFiles;
    std::shared_ptr<AddItemsManager> addItems;
    std::shared_ptr<MouseManager> mouse;

    std::optional<std::string> fileLoadError;
    // Set when a file that could not be used could not be moved aside either: saving would
    // overwrite it, so saves are refused for this state's life.
    bool saveRefused = false;
};

} // namespace qv
